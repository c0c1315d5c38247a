/*
 * Finds the account key in its file or creates that file exactly once, even when another process
 * is doing the same. An existing file is opened, checked, size-limited and searched for a key
 * line; only a path with nothing at it leads on to creation. A new key is written in full to a
 * temporary file beside the target and then given the final name in a step that fails if the name
 * is taken. Whoever loses that race discards its own key and reads the winner's.
 */
#include "Clanktide/Coach/AccountKeyFile.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace clanktide {

std::ostream& operator<<(std::ostream& out, const AccountKey&) { return out << "<account key>"; }

namespace AccountKeyFile {

namespace fs = std::filesystem;

namespace {

constexpr const char* needsRecovery = "Membership file needs recovery";
constexpr std::size_t keyLength = 64;

// Takes the error number as an argument because clean-up calls made in between may change errno.
CoachError failure(const std::string& what, int error) { return {1, what + ": " + std::strerror(error)}; }

// Decodes strictly: overlong forms, surrogates and values above U+10FFFF fail as well as broken
// sequences. The bytes C0 80, for example, decode to 0, which is below the two-byte minimum of
// 0x80.
bool isUTF8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t min;
        if (c < 0x80)
            extra = 0, min = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, min = 0x10000;
        else
            return false;
        // i + extra is the index of the sequence's last byte, so it must lie inside the text
        // before the loop below reads it.
        if (extra > 0 && i + extra >= text.size()) return false;
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        std::uint32_t scalar = extra ? c & (0x3F >> extra) : c;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            scalar = scalar << 6 | (next & 0x3F);
        }
        if (scalar < min || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool isKeyLine(std::string_view line)
{
    // The six extra characters are the five of key=" and the closing quote, 70 in all. Spaces
    // around the equals sign or after the quote make the line no match.
    if (line.size() != keyLength + 6 || !line.starts_with("key=\"") || line.back() != '"') return false;
    for (char c : line.substr(5, keyLength))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The length of the line end at `at`, 0 when none starts there.
std::size_t lineEnd(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\r\n")) return 2;
    if (rest.starts_with("\n") || rest.starts_with("\r")) return 1;
    if (rest.starts_with("\xC2\x85")) return 2;                                         // U+0085
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3; // U+2028, U+2029
    return 0;
}

std::optional<std::string> readOpen(int fd, const fs::path& path, const Options& options)
{
    // Examines the open descriptor, not the path, so the file checked is the file read even if the
    // name changes hands meanwhile.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        std::size_t(info.st_size) > maxFileBytes)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, std::size_t(n));
        // The file can grow after fstat, so the limit is applied again to what was really read.
        if (bytes.size() > maxFileBytes) return std::nullopt;
    }
    auto key = readKey(bytes);
    // The mask covers every mode bit except owner read and write: 0644 leaves 044 and is
    // tightened, 0600 leaves 0. This happens only once a key was found, so a file without one
    // keeps its mode.
    if (key && (info.st_mode & 07177) != 0) {
        const bool tightened = ::fchmod(fd, 0600) == 0;
        options.report(tightened ? "Clanktide coach: tightened permissions of " + path.string() + " to 0600"
                                 : "Clanktide coach: could not tighten permissions of " + path.string() +
                                       " (" + std::strerror(errno) + "); used as is");
    }
    return key;
}

enum class Opened { key, missing, unusable };

Opened readExisting(const fs::path& path, const Options& options, std::string& key)
{
    // No link followed, no FIFO waited on: what is at the path is looked at before it is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Only ENOENT permits creation. A symbolic link at the path fails the open with ELOOP and
    // counts as unusable, so it is not replaced.
    if (fd < 0) return errno == ENOENT ? Opened::missing : Opened::unusable;
    auto read = readOpen(fd, path, options);
    ::close(fd);
    if (!read) return Opened::unusable;
    key = std::move(*read);
    return Opened::key;
}

// Creates the path from the top down, one component at a time. Existing folders, including links
// to folders, are accepted and keep their modes; 0700 applies only to those made here.
std::optional<CoachError> makeFolders(const fs::path& folder)
{
    fs::path at;
    for (const auto& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) == 0) continue;
        if (errno == EEXIST) {
            struct stat info;
            if (::stat(at.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
            return failure("Membership folder could not be made at " + at.string(), ENOTDIR);
        }
        return failure("Membership folder could not be made at " + at.string(), errno);
    }
    return std::nullopt;
}

// One write may take only part of the bytes, so the rest is offered again until nothing is left.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Publishes `temporary` at `path` unless something is there already; EEXIST then.
int publish(const fs::path& temporary, const fs::path& path)
{
    // A plain rename would silently replace a file that appeared meanwhile; this flag makes the
    // kernel refuse in the same atomic step.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag or the call is unsupported; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link fails the same way when the name is taken.
    if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
    return 0;
}

} // namespace

std::optional<fs::path> dataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".local" / "share";
    return std::nullopt;
}

fs::path location(const fs::path& dataHome)
{
    return dataHome / "Godot" / "app_userdata" / "Clanktide" / "membership.cfg";
}

// Walks the bytes once, testing the text between start and each line end. Section headers are not
// interpreted, so a matching line counts wherever it stands.
std::optional<std::string> readKey(std::string_view bytes)
{
    if (!isUTF8(bytes)) return std::nullopt;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        // The end of the text acts as a line end, so a last line without a newline is still
        // tested.
        const std::size_t end = at == bytes.size() ? 1 : lineEnd(bytes, at);
        if (end == 0) continue;
        const std::string_view line = bytes.substr(start, at - start);
        if (isKeyLine(line)) return std::string(line.substr(5, keyLength));
        if (at == bytes.size()) break;
        // Moves to the last byte of the line end and lets the loop step past it. With CRLF at 9
        // and 10, at becomes 10 and the next line starts at 11.
        at += end - 1;
        start = at + 1;
    }
    return std::nullopt;
}

// getrandom may return fewer bytes than asked or be interrupted, so it continues from what is
// already filled; false means the buffer must not be used.
bool systemRandom(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        filled += std::size_t(n);
    }
    return true;
}

std::variant<AccountKey, CoachError> recover(const std::optional<fs::path>& home, const Options& given)
{
    if (!home) return CoachError{1, "No application-support folder"};
    // Works on a copy so the defaults can be filled in without touching the caller's options.
    // beforePublish has no default and is checked where it is called.
    Options options = given;
    if (!options.random) options.random = systemRandom;
    if (!options.report) options.report = [](const std::string& line) { std::cerr << line << std::endl; };
    const fs::path path = location(*home);

    std::string key;
    switch (readExisting(path, options, key)) {
    case Opened::key:
        return AccountKey{key};
    case Opened::unusable:
        // An unreadable or keyless file is reported and left as it is, since a fresh key would
        // replace whatever account it held.
        return CoachError{1, needsRecovery};
    case Opened::missing:
        break;
    }

    if (auto error = makeFolders(path.parent_path())) return *error;
    std::uint8_t random[32];
    // Random bytes are drawn before any file exists, so a failure here leaves at most new folders
    // behind.
    if (!options.random(random)) return CoachError{1, "Secure random unavailable"};
    static constexpr char hex[] = "0123456789abcdef";
    key.clear();
    for (std::uint8_t b : random) {
        // High half first, so 0xA7 becomes "a7" and 32 bytes give the 64 digits that isKeyLine
        // expects.
        key.push_back(hex[b >> 4]);
        key.push_back(hex[b & 15]);
    }
    const std::string content = "[account]\nkey=\"" + key + "\"\n";

    // mkstemp makes the file 0600 from its first byte, whatever the umask.
    std::string temporary = (path.parent_path() / ".membership.cfg.XXXXXX").string();
    // The temporary file sits in the target's own folder because neither rename nor link can cross
    // file systems. mkstemp replaces the X's in the string with the name it chose.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failure("Membership file could not be written", errno);
    // The content is synced before the name is published, so a crash should not leave the final
    // name on a half-written file.
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0 && ::fchmod(fd, 0600) == 0;
    // Saved at once, as close and unlink may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return failure("Membership file could not be written", writeError);
    }
    if (options.beforePublish) options.beforePublish();
    if (const int error = publish(temporary, path)) {
        ::unlink(temporary.c_str());
        if (error != EEXIST) return failure("Membership file could not be written", error);
        // Someone else made it meanwhile: theirs wins.
        switch (readExisting(path, options, key)) {
        case Opened::key:
            return AccountKey{key};
        // Includes a file that vanished again after winning the race; creation is not tried a
        // second time.
        default:
            return CoachError{1, needsRecovery};
        }
    }
    // Syncing the folder makes the new name itself durable. It is best effort: the key is already
    // published, so a failure here does not change the result.
    if (const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return AccountKey{key};
}

} // namespace AccountKeyFile

} // namespace clanktide
