/*
 * Writes a file by way of a temporary: the data is written to a new file in the target's folder,
 * given its permissions, flushed when asked and then renamed over the target. Until that rename
 * the target is untouched, so a failure before it only has to remove the temporary. Errors end in
 * one throwing helper, and the text overload passes its bytes to the byte version.
 */
#include "Platform/Storage/AtomicFile.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const char* what, const fs::path& path)
{
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.string());
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call
        // offers the remaining 5904.
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

mode_t currentUmask()
{
    // The only way to read the umask sets it; put it straight back.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

void writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, mode_t mode,
                         Durability durability)
{
    if (path.empty() || !path.has_filename()) fail(EINVAL, "cannot write", path);
    std::string temporary = path.string() + ".tmp-XXXXXX";
    // mkstemp opens O_EXCL with owner-only permissions: nothing else can slip a file in there.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) fail(errno, "cannot write", path);
    // fchmod ignores the umask, so it is applied here: 0644 under umask 027 gives 0640. The flush
    // must precede the rename, or a crash could leave the name on incomplete data.
    bool written = ::fchmod(fd, mode & ~currentUmask()) == 0 && writeAll(fd, bytes.data(), bytes.size()) &&
                   (durability == Durability::visibleOnly || ::fsync(fd) == 0);
    // Saved now because close and unlink may change errno.
    int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written) error = errno;
        ::unlink(temporary.c_str());
        fail(error, "cannot write", path);
    }
    // The rename is an entry in the folder, so the folder is flushed too; a bare file name has an
    // empty parent and uses ".".
    if (durability == Durability::durable) {
        fs::path folder = path.parent_path();
        int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

void writeFileAtomically(const fs::path& path, std::string_view text, mode_t mode, Durability durability)
{
    writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, mode,
                        durability);
}

} // namespace platform::storage
