#pragma once

#include "Platform/Graphics/Color.hpp"

// The accent colours that gears, pickups and their effects are tinted with. Fixed sRGB values, the
// same in light and dark surroundings, so every layer that shows a gear agrees on its colour.
namespace clanktide::SystemColors {

using platform::graphics::Color;

constexpr Color orange = Color::rgb8(255, 149, 0);
constexpr Color cyan = Color::rgb8(50, 173, 230);
constexpr Color purple = Color::rgb8(175, 82, 222);
constexpr Color red = Color::rgb8(255, 59, 48);
constexpr Color yellow = Color::rgb8(255, 204, 0);
constexpr Color mint = Color::rgb8(0, 199, 190);
constexpr Color blue = Color::rgb8(0, 122, 255);
constexpr Color green = Color::rgb8(52, 199, 89);
// Pure yellow, kept apart from the warmer accent yellow above.
constexpr Color plainYellow = Color::rgb(1, 1, 0);

} // namespace clanktide::SystemColors
