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
constexpr Color pink = Color::rgb8(255, 45, 85);
constexpr Color yellow = Color::rgb8(255, 204, 0);
constexpr Color mint = Color::rgb8(0, 199, 190);
constexpr Color blue = Color::rgb8(0, 122, 255);
constexpr Color green = Color::rgb8(52, 199, 89);
// The plain named colours, kept apart from the accents above: gear art and effects use them.
constexpr Color plainYellow = Color::rgb(1, 1, 0);
constexpr Color plainRed = Color::rgb(1, 0, 0);
constexpr Color plainOrange = Color::rgb(1, 0.5, 0);
constexpr Color plainPurple = Color::rgb(0.5, 0, 0.5);
constexpr Color lightGray = Color::grey(2.0 / 3);
constexpr Color darkGray = Color::grey(1.0 / 3);

} // namespace clanktide::SystemColors
