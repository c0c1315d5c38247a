#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <cstdint>
#include <string>

namespace platform::shell {

// Modifier keys held during an event. Command is Ctrl on this platform, Control the Super
// (Meta) key.
enum ModifierFlag : std::uint32_t {
    shiftModifier = 1u << 0,
    controlModifier = 1u << 1,
    optionModifier = 1u << 2,
    commandModifier = 1u << 3,
    numericPadModifier = 1u << 4,
};
using ModifierFlags = std::uint32_t;

struct KeyEvent {
    // The game's virtual key code (KeyCodes.hpp); `unknownKeyCode` for a key it has none for.
    std::uint16_t keyCode = 0;
    // The text the key types (UTF-8), empty for keys that type nothing.
    std::string characters;
    bool isRepeat = false;
    ModifierFlags modifierFlags = 0;
};

enum class MouseButton { left, right, other };

struct MouseEvent {
    geometry::Point locationInScene; // the scene's coordinates, through its camera and scale mode
    geometry::Point locationInView;  // points from the view's bottom-left corner, y up
    MouseButton button = MouseButton::left;
    int clickCount = 1;
    ModifierFlags modifierFlags = 0;
};

} // namespace platform::shell
