/*
 * Puts typed access over a JSON document shared by the stores of one suite. A constructor checks
 * the suite name and gets the document from a process-wide table; reads then look up a key under
 * the document's lock and convert the JSON value to one of four types, and the typed getters
 * narrow that result. The setters gather in the overload taking a Value, which hands the document
 * a JSON value to store and save.
 */
#include "Platform/Storage/UserDefaults.hpp"

#include "Platform/Storage/DefaultsFile.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace platform::storage {

namespace fs = std::filesystem;
using Document = DefaultsFile::Document;

namespace {

constexpr const char* appFolder = "clanktide";

bool isPlainFileName(std::string_view name)
{
    // Refusing a leading dot rules out "." and "..", and slashes fail the character test. At 200
    // characters, ".json" and the ".tmp-XXXXXX" of an atomic write bring the name to 216, within
    // the 255 bytes Linux file systems commonly allow.
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

// One shared document per suite file, so every store over a suite sees the same values.
std::shared_ptr<DefaultsFile> sharedFile(const std::string& suiteName, const fs::path& folder)
{
    static std::mutex mutex;
    // Weak pointers let a document go with its last store. A suite in memory loses its values
    // then; one on disk is read again when next opened.
    static std::map<std::string, std::weak_ptr<DefaultsFile>> files;

    fs::path path;
    std::string key = "memory:" + suiteName;
    if (!folder.empty()) {
        std::error_code error;
        fs::path absolute = fs::absolute(folder, error);
        // Normalised so that "/a/b/../c" and "/a/c" share one document. This works on the text
        // alone, so the folder need not exist yet.
        path = ((error ? folder : absolute) / (suiteName + ".json")).lexically_normal();
        key = path.string();
    }
    // Held over both lookup and creation, or two threads opening a suite at once could each make a
    // document.
    std::lock_guard lock(mutex);
    auto& slot = files[key];
    if (auto file = slot.lock()) return file;
    auto file = std::make_shared<DefaultsFile>(path);
    slot = file;
    return file;
}

std::optional<UserDefaults::Value> typed(const Document& value)
{
    switch (value.type()) {
    case Document::value_t::boolean:
        return value.get<bool>();
    case Document::value_t::number_integer:
        return value.get<std::int64_t>();
    case Document::value_t::number_unsigned: {
        // The JSON parser yields unsigned for whole numbers without a minus sign, so a stored 5
        // arrives here and becomes int64. 9223372036854775808 is one past the int64 maximum and is
        // returned as a double.
        auto n = value.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return value.get<double>();
        return std::int64_t(n);
    }
    case Document::value_t::number_float:
        return value.get<double>();
    case Document::value_t::string:
        return value.get<std::string>();
    default:
        return std::nullopt;
    }
}

} // namespace

UserDefaults UserDefaults::standard() { return UserDefaults(standardSuiteName); }

UserDefaults::UserDefaults(std::string_view suiteName) : UserDefaults(suiteName, defaultFolder()) {}

UserDefaults::UserDefaults(std::string_view suiteName, const fs::path& folder) : suiteName_(suiteName)
{
    // The name becomes a file name; nothing in it may reach outside the folder.
    if (!isPlainFileName(suiteName))
        throw std::invalid_argument("invalid settings suite name: " + suiteName_);
    file_ = sharedFile(suiteName_, folder);
}

fs::path UserDefaults::defaultFolder()
{
    // A relative value is passed over, as if the variable were not set.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return fs::path(config) / appFolder;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return fs::path(home) / ".config" / appFolder;
    return {};
}

const fs::path& UserDefaults::filePath() const { return file_->path(); }

std::optional<UserDefaults::Value> UserDefaults::object(std::string_view key) const
{
    // The result is a copy made under the lock; a reference into the document could dangle after a
    // reload or a write.
    return file_->read([&](const Document& document) -> std::optional<Value> {
        auto found = document.find(key);
        if (found == document.end()) return std::nullopt;
        return typed(*found);
    });
}

namespace {

template <typename T> std::optional<T> as(const std::optional<UserDefaults::Value>& value)
{
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return std::nullopt;
}

} // namespace

std::optional<bool> UserDefaults::boolean(std::string_view key) const { return as<bool>(object(key)); }

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const
{
    return as<std::int64_t>(object(key));
}

std::optional<double> UserDefaults::number(std::string_view key) const
{
    auto value = object(key);
    // A stored 3 reads as 3.0. Whole numbers beyond 2^53 may be rounded to the nearest double.
    if (auto whole = as<std::int64_t>(value)) return double(*whole);
    return as<double>(value);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    return as<std::string>(object(key));
}

bool UserDefaults::contains(std::string_view key) const
{
    // Also true for a null, array or object, which the typed getters report as absent.
    return file_->read([&](const Document& document) { return document.contains(key); });
}

void UserDefaults::set(std::string_view key, const Value& value)
{
    // JSON has no form for infinity or NaN; the value already under the key stays.
    if (auto* n = std::get_if<double>(&value); n && !std::isfinite(*n)) return;
    file_->write(std::string(key), std::visit([](const auto& v) { return Document(v); }, value));
}

void UserDefaults::set(std::string_view key, bool value) { set(key, Value{value}); }
void UserDefaults::set(std::string_view key, std::int64_t value) { set(key, Value{value}); }
void UserDefaults::set(std::string_view key, double value) { set(key, Value{value}); }
// Value holds a std::string, so the viewed text is copied and need not outlive the call.
void UserDefaults::set(std::string_view key, std::string_view value) { set(key, Value{std::string(value)}); }

void UserDefaults::remove(std::string_view key) { file_->write(std::string(key), std::nullopt); }

} // namespace platform::storage
