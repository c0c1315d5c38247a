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

// Kinds of input event, numbered as the game's lists of dropped input number them. X11 never
// delivers the gesture kinds (rotate, magnify, swipe); they exist so such lists stay complete.
enum class EventType : std::uint8_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    rotate = 18,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    magnify = 30,
    swipe = 31,
};

// Timestamps are seconds on a monotonic clock, comparable between all events of a run.
struct KeyEvent {
    // The game's virtual key code (KeyCodes.hpp); `unknownKeyCode` for a key it has none for.
    std::uint16_t keyCode = 0;
    // The text the key types (UTF-8), empty for keys that type nothing.
    std::string characters;
    bool isRepeat = false;
    ModifierFlags modifierFlags = 0;
    double timestamp = 0;
};

enum class MouseButton { left, right, other };
// Bits of `MouseEvent::pressedButtons`.
enum PressedButton : std::uint32_t {
    leftButtonPressed = 1u << 0,
    rightButtonPressed = 1u << 1,
    otherButtonPressed = 1u << 2
};

struct MouseEvent {
    geometry::Point locationInScene;  // the scene's coordinates, through its camera and scale mode
    geometry::Point locationInView;   // in the receiving view's own coordinates (y up unless flipped)
    geometry::Point locationInWindow; // points from the window content's bottom-left corner, y up
    MouseButton button = MouseButton::left;
    std::uint32_t pressedButtons = 0; // PressedButton bits held after the event
    int clickCount = 1;
    ModifierFlags modifierFlags = 0;
    double timestamp = 0;
    EventType type = EventType::leftMouseDown;
};

// A wheel or touchpad scroll. Deltas follow the toolkit's sign (positive: content moves right and
// up, as when the wheel turns away from the user); a wheel notch is ±1, precise deltas are points.
struct ScrollEvent {
    geometry::Point locationInView;
    geometry::Point locationInWindow;
    double deltaX = 0;
    double deltaY = 0;
    bool hasPreciseDeltas = false;
    ModifierFlags modifierFlags = 0;
    double timestamp = 0;
};

// Any input event as a window sees it before dispatch; the member matching `type` is filled.
struct Event {
    EventType type = EventType::mouseMoved;
    double timestamp = 0;
    ModifierFlags modifierFlags = 0;
    KeyEvent key;       // key down, key up, flags changed
    MouseEvent mouse;   // mouse kinds
    ScrollEvent scroll; // scroll wheel

    bool isKey() const
    {
        return type == EventType::keyDown || type == EventType::keyUp || type == EventType::flagsChanged;
    }
};

} // namespace platform::shell
