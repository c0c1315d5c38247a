#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::storage {

class DefaultsFile;

// Typed key-value settings that outlive the process, kept per named suite as one JSON file in the
// user's configuration folder. Every read and write goes to one shared copy per suite file, so two
// stores over the same suite see each other's writes at once; each write reaches the disk
// atomically before it returns. A file written by another process is picked up on the next access.
//
// Nothing here fails: a missing file reads as empty; a file that cannot be read or parsed is set
// aside beside itself (suffix ".unreadable") and the suite starts empty, as is one beyond 1 MB,
// nested beyond 64 levels or repeating a key; a value of the wrong type reads as absent and stays
// stored as it was (a whole number beyond 64 bits is kept as the nearest double).
class UserDefaults {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string>;

    // The application's own suite.
    static UserDefaults standard();
    static constexpr std::string_view standardSuiteName = "game.clanktide";

    // A named suite in the user's configuration folder. Names are plain file names: letters,
    // digits, '.', '-' and '_', not starting with '.'; anything else throws std::invalid_argument.
    explicit UserDefaults(std::string_view suiteName);
    // A named suite in `folder` (tests keep theirs in a temporary folder).
    UserDefaults(std::string_view suiteName, const std::filesystem::path& folder);

    // $XDG_CONFIG_HOME/clanktide when that is an absolute path, else ~/.config/clanktide; empty
    // when neither can be found, in which case suites live in memory only.
    static std::filesystem::path defaultFolder();

    const std::string& suiteName() const { return suiteName_; }
    // Where the suite is kept; empty for a suite in memory only.
    const std::filesystem::path& filePath() const;

    // The value under `key` when it is one of the four kinds; absent otherwise.
    std::optional<Value> object(std::string_view key) const;
    // Only a stored boolean: the string "true" or the number 1 is not one.
    std::optional<bool> boolean(std::string_view key) const;
    // Only a stored whole number that fits 64 bits.
    std::optional<std::int64_t> integer(std::string_view key) const;
    // Any stored number.
    std::optional<double> number(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    bool contains(std::string_view key) const;

    void set(std::string_view key, bool value);
    void set(std::string_view key, std::int64_t value);
    void set(std::string_view key, int value) { set(key, std::int64_t{value}); }
    // A number that is not finite cannot be kept and is ignored.
    void set(std::string_view key, double value);
    void set(std::string_view key, std::string_view value);
    void set(std::string_view key, const char* value) { set(key, std::string_view{value}); }
    void set(std::string_view key, const std::string& value) { set(key, std::string_view{value}); }
    void set(std::string_view key, const Value& value);
    void remove(std::string_view key);

private:
    std::string suiteName_;
    std::shared_ptr<DefaultsFile> file_;
};

} // namespace platform::storage
