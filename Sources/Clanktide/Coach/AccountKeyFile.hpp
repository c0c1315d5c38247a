#pragma once

#include "Clanktide/Coach/CoachError.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace clanktide {

// The coach account's bearer key: 64 lower-case hex digits. It prints as "<account key>", so it
// never reaches a message or a log by accident; `value` is for the request header only.
struct AccountKey {
    std::string value;
};
std::ostream& operator<<(std::ostream& out, const AccountKey&);

// The key file shared with the companion app: plain text whose permissions (0600 in a 0700
// folder) are its protection. Read when it is ours and sound, created once when absent, never
// overwritten.
namespace AccountKeyFile {

using Random = std::function<bool(std::span<std::uint8_t>)>;

struct Options {
    Random random;                                  // getrandom(2) when unset
    std::function<void(const std::string&)> report; // one line to stderr when unset
    // Runs after the new file is written and before it is published (the companion's race).
    std::function<void()> beforePublish;
};

// $XDG_DATA_HOME when absolute, else ~/.local/share; nothing without a home.
std::optional<std::filesystem::path> dataHome();
std::filesystem::path location(const std::filesystem::path& dataHome);

// The key of the first line that is exactly key="<64 lower-case hex>", in UTF-8 text; lines end
// at LF, CRLF, CR, U+0085, U+2028 or U+2029.
std::optional<std::string> readKey(std::string_view bytes);

std::variant<AccountKey, CoachError> recover(const std::optional<std::filesystem::path>& dataHome,
                                             const Options& options = {});

bool systemRandom(std::span<std::uint8_t> bytes);

inline constexpr std::size_t maxFileBytes = 64 * 1024;

} // namespace AccountKeyFile

} // namespace clanktide
