#pragma once

#include <string_view>

// The game's fixed display strings.
namespace clanktide::Names {

inline constexpr std::string_view windowTitle = "Clanktide";
inline constexpr std::string_view eyebrow = "CLANKTIDE";
// The name plates' names before a match names the machines.
inline constexpr std::string_view playerHUD = "KILNJAW";
inline constexpr std::string_view opponentHUD = "VORKA BOT";

} // namespace clanktide::Names
