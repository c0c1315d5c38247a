#pragma once

#include <cstdint>

namespace clanktide {

// The game's virtual key codes; the shell translates physical keys into these.
namespace KeyCode {
inline constexpr std::uint16_t digit1 = 18;
inline constexpr std::uint16_t digit2 = 19;
inline constexpr std::uint16_t digit3 = 20;
inline constexpr std::uint16_t digit4 = 21;
// The code order is not the digit order: 22 is the digit 6.
inline constexpr std::uint16_t digit6 = 22;
inline constexpr std::uint16_t digit5 = 23;
} // namespace KeyCode

} // namespace clanktide
