#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace platform::storage {

// One suite's JSON document and the file that keeps it. Shared by every store over the suite.
//
// The store keeps a few scalars, so a file that could only be hostile or broken is unreadable and set
// aside like a corrupt one: larger than `maximumFileSize`, nested deeper than `maximumDepth`, or an
// object naming one key twice. Values the game does not own are kept and written back in the file's
// key order, compactly; numbers among them keep their value as the library holds it (a whole number
// beyond 64 bits becomes the nearest double).
class DefaultsFile {
public:
    using Document = nlohmann::ordered_json;

    static constexpr std::size_t maximumFileSize = std::size_t{1} << 20;
    // The top-level object is the first level.
    static constexpr int maximumDepth = 64;

    // An empty path keeps the suite in memory only.
    explicit DefaultsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Calls `look(const Document&)` on the current document, reloaded first if the file changed.
    template <typename Look> auto read(Look&& look)
    {
        std::lock_guard lock(mutex_);
        refresh();
        return look(std::as_const(document_));
    }

    // Sets the top-level `key` to `value`, or removes it when `value` is absent, and keeps the
    // result on disk when that changed it.
    void write(const std::string& key, std::optional<Document> value);

private:
    // What identifies one version of the file on disk.
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    Stamp stampOnDisk() const;
    void refresh();
    void load();
    void setAside(const char* reason);
    void persist();

    std::filesystem::path path_;
    Document document_ = Document::object();
    std::mutex mutex_;
    bool loaded_ = false;
    Stamp stamp_;
    // Off when an unreadable file could not be moved out of the way: it is never overwritten.
    bool persistent_;
};

} // namespace platform::storage
