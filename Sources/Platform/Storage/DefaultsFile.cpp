#include "Platform/Storage/DefaultsFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {

constexpr const char* asideSuffix = ".unreadable";
constexpr int asideAttempts = 100;

void warn(const fs::path& path, const char* what, const char* detail)
{
    std::fprintf(stderr, "Clanktide settings: %s %s (%s)\n", what, path.c_str(), detail);
}

// Reads the whole file; false with errno set when it cannot be read.
bool readAll(const fs::path& path, std::string& text)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void syncFolder(const fs::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

DefaultsFile::DefaultsFile(fs::path path) : path_(std::move(path)), persistent_(!path_.empty()) {}

DefaultsFile::Stamp DefaultsFile::stampOnDisk() const
{
    struct stat info;
    if (::stat(path_.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

void DefaultsFile::refresh()
{
    if (!persistent_) return;
    if (!loaded_ || stampOnDisk() != stamp_) load();
}

void DefaultsFile::load()
{
    loaded_ = true;
    document_ = Document::object();
    stamp_ = stampOnDisk();
    if (!stamp_.exists) return;

    std::string text;
    if (!readAll(path_, text)) {
        if (errno == ENOENT) {
            stamp_ = {};
            return;
        }
        setAside(std::strerror(errno));
        return;
    }
    Document parsed = Document::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        setAside(parsed.is_discarded() ? "not valid JSON" : "not a JSON object");
        return;
    }
    document_ = std::move(parsed);
}

void DefaultsFile::setAside(const char* reason)
{
    // The player's old settings stay on disk for them to recover; the game starts from defaults.
    for (int attempt = 1; attempt <= asideAttempts; ++attempt) {
        fs::path aside = path_;
        aside += attempt == 1 ? std::string(asideSuffix) : asideSuffix + ("-" + std::to_string(attempt));
        if (::access(aside.c_str(), F_OK) == 0 || errno != ENOENT) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            warn(path_, "set aside unreadable", reason);
            stamp_ = {};
            return;
        }
        break;
    }
    warn(path_, "cannot read or set aside; changes stay in memory:", reason);
    persistent_ = false;
}

void DefaultsFile::persist()
{
    if (!persistent_) return;
    fs::path folder = path_.parent_path();
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);

    std::string text = document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string temporary = path_.string() + ".tmp-XXXXXX";
    // mkstemp creates the file readable and writable by its owner only.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        warn(path_, "cannot write", std::strerror(errno));
        return;
    }
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        if (written) error = errno;
        ::unlink(temporary.c_str());
        warn(path_, "cannot write", std::strerror(error));
        return;
    }
    syncFolder(folder);
    stamp_ = stampOnDisk();
}

} // namespace platform::storage
