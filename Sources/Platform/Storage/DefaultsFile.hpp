#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <sys/types.h>
#include <utility>

namespace platform::storage {

// One suite's JSON document and the file that keeps it. Shared by every store over the suite.
class DefaultsFile {
public:
    using Document = nlohmann::ordered_json;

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

    // Calls `change(Document&)` on the current document and keeps the result on disk when it
    // changed anything.
    template <typename Change> void write(Change&& change)
    {
        std::lock_guard lock(mutex_);
        refresh();
        Document before = document_;
        change(document_);
        if (document_ != before) persist();
    }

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
