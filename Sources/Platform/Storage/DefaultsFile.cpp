#include "Platform/Storage/DefaultsFile.hpp"

#include "Platform/Storage/AtomicFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {

constexpr const char* asideSuffix = ".unreadable";
constexpr int asideAttempts = 100;

void warn(const fs::path& path, const char* what, const char* detail)
{
    std::fprintf(stderr, "Clanktide settings: %s %s (%s)\n", what, path.c_str(), detail);
}

// Reads the whole file, or one byte more than `limit` of a longer one; false with errno set when it
// cannot be read.
bool readAll(const fs::path& path, std::size_t limit, std::string& text)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    while (text.size() <= limit) {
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

using Document = DefaultsFile::Document;

// Builds the document as the parser reads it, refusing what `DefaultsFile` calls unreadable. Members
// are appended in file order without the ordered object's linear search for an equal key, which
// would make opening a file of many keys quadratic; repeated keys are found once an object is whole.
class DocumentReader {
public:
    Document root;
    const char* fault = "not valid JSON";

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Document::number_integer_t value) { return add(value); }
    bool number_unsigned(Document::number_unsigned_t value) { return add(value); }
    bool number_float(Document::number_float_t value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(std::move(value)); }
    bool binary(Document::binary_t& value) { return add(std::move(value)); }
    bool start_object(std::size_t) { return open(Document::object()); }
    bool start_array(std::size_t) { return open(Document::array()); }
    bool end_object()
    {
        const auto& members = open_.back()->get_ref<const Document::object_t&>();
        keys_.clear();
        for (const auto& member : members)
            keys_.push_back(member.first);
        std::sort(keys_.begin(), keys_.end());
        if (std::adjacent_find(keys_.begin(), keys_.end()) != keys_.end())
            return refuse("a key appears twice");
        open_.pop_back();
        return true;
    }

    bool end_array()
    {
        open_.pop_back();
        return true;
    }

    bool key(std::string& key)
    {
        key_ = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool refuse(const char* why)
    {
        fault = why;
        return false;
    }

    // Where a new value goes: the root, the end of the open array, or the open object's pending key.
    // Only the innermost open value grows, so the places of the outer ones stay put.
    Document* place(Document&& value)
    {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Document& parent = *open_.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<Document::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        auto& members = static_cast<Document::object_t::Container&>(parent.get_ref<Document::object_t&>());
        members.emplace_back(std::move(key_), std::move(value));
        return &members.back().second;
    }

    bool add(Document&& value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Document&& container)
    {
        if (open_.size() >= std::size_t(DefaultsFile::maximumDepth)) return refuse("nested too deep");
        open_.push_back(place(std::move(container)));
        return true;
    }

    std::string key_;
    std::vector<Document*> open_;
    std::vector<std::string_view> keys_;
};

bool sameValue(const Document& a, const Document& b) { return a.type() == b.type() && a == b; }

// One top-level key per line, each value compact: the output grows with the input, never with its
// nesting.
std::string fileText(const Document& document)
{
    if (document.empty()) return "{}\n";
    constexpr auto replace = nlohmann::json::error_handler_t::replace;
    std::string text = "{";
    for (const auto& [key, value] : document.items()) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += Document(key).dump(-1, ' ', false, replace);
        text += ": ";
        text += value.dump(-1, ' ', false, replace);
    }
    text += "\n}\n";
    return text;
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
    if (!readAll(path_, maximumFileSize, text)) {
        if (errno == ENOENT) {
            stamp_ = {};
            return;
        }
        setAside(std::strerror(errno));
        return;
    }
    if (text.size() > maximumFileSize) {
        setAside("larger than 1 MB");
        return;
    }
    DocumentReader reader;
    if (!Document::sax_parse(text, &reader)) {
        setAside(reader.fault);
        return;
    }
    if (!reader.root.is_object()) {
        setAside("not a JSON object");
        return;
    }
    document_ = std::move(reader.root);
}

void DefaultsFile::write(const std::string& key, std::optional<Document> value)
{
    std::lock_guard lock(mutex_);
    refresh();
    auto found = document_.find(key);
    if (!value) {
        if (found == document_.end()) return;
        document_.erase(found);
    } else if (found == document_.end()) {
        document_.emplace(key, std::move(*value));
    } else {
        if (sameValue(*found, *value)) return;
        *found = std::move(*value);
    }
    persist();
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

    try {
        writeFileAtomically(path_, fileText(document_), 0600);
    } catch (const std::system_error& error) {
        warn(path_, "cannot write", error.code().message().c_str());
        return;
    }
    stamp_ = stampOnDisk();
}

} // namespace platform::storage
