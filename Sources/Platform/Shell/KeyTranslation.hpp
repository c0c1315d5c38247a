#pragma once

#include "Platform/Shell/InputEvent.hpp"

#include <cstdint>

namespace platform::shell {

// The game's virtual key code (KeyCodes.hpp) of a toolkit key (a Qt::Key value): positions of the US layout,
// so W is 13 and the digits 1…5 are 18, 19, 20, 21, 23. Shifted symbols give their key's code
// (! is the 1 key); with `keypad` the digits and operators give the numeric-pad codes.
// `unknownKeyCode` for a key the game has no code for.
std::uint16_t keyCodeForToolkitKey(int toolkitKey, bool keypad = false);

// The flags of a toolkit modifier mask (Qt::KeyboardModifiers as an integer).
ModifierFlags modifierFlagsForToolkitMask(std::uint32_t mask);

} // namespace platform::shell
