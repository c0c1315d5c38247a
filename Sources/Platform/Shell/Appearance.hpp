#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

namespace platform::shell {

// The one dark look of the shell's standard pieces (rounded button, check box, scroller, focus
// ring, popover chrome). The shell knows nothing of the game's own theme.
namespace Appearance {

using graphics::Color;

inline constexpr double focusRingWidth = 3;
inline constexpr double pushButtonHeight = 24;
inline constexpr double pushButtonCornerRadius = 6;
inline constexpr double checkBoxSize = 14;
inline constexpr double scrollerWidth = 7;
inline constexpr double popoverCornerRadius = 10;
inline constexpr double popoverArrowSize = 8;

inline constexpr Color focusRingColor() { return Color::rgb8(64, 150, 255, 0.75); }
inline constexpr Color accentColor() { return Color::rgb8(10, 120, 250); }
inline constexpr Color controlColor() { return Color::rgb8(88, 88, 92); }
inline constexpr Color controlPressedColor() { return Color::rgb8(120, 120, 126); }
inline constexpr Color controlBorderColor() { return Color::grey(1, 0.12); }
inline constexpr Color textColor() { return Color::grey(1, 0.88); }
inline constexpr Color disabledTextColor() { return Color::grey(1, 0.35); }
inline constexpr Color scrollerColor() { return Color::grey(1, 0.45); }
inline constexpr Color popoverColor() { return Color::rgb8(44, 44, 48, 0.98); }
inline constexpr Color windowColor() { return Color::rgb8(30, 30, 32); }
// The behind-window blur's stand-in: X11 has no general blur behind a window.
inline constexpr Color backdropTint() { return Color::rgb8(18, 20, 24, 0.55); }

// The system sans face.
inline graphics::Font systemFont(double size = 13,
                                 graphics::FontWeight weight = graphics::FontWeight::regular)
{
    return graphics::Font::system(size, weight);
}

} // namespace Appearance

} // namespace platform::shell
