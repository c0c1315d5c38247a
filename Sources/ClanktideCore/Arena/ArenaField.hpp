#pragma once

#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Color.hpp"

// The arena backdrop's own colours.
namespace clanktide::Field {

using platform::graphics::Color;

// Frame, hammer-mount plates, pit-bay plates, bolt rims, spike-row bases.
inline constexpr Color steel = Color::rgb8(18, 22, 26);
// The player's and the opponent's spawn squares.
inline constexpr Color blue = Color::rgb(0.15, 0.22, 0.20);
inline constexpr Color orange = Color::rgb(0.24, 0.17, 0.15);
// The floor without its deck image, and the fallback outline colour.
inline constexpr Color floor = Color::rgb(0.17, 0.19, 0.21);
inline const Color& teamBlue() { return Palette::player(); }
inline const Color& teamRed() { return Palette::enemy(); }
// Stadium lights after a draw.
inline constexpr Color neutral = Color::rgb(0.74, 0.80, 0.78);
// Edge shading of the playfield: shadow under the top and left edges, catch light on the others.
inline constexpr Color recess = Color::rgb(0, 0, 0, 0.2);
inline constexpr Color recessSide = Color::rgb(0, 0, 0, 0.1);
inline constexpr Color catchLight = Color::rgb(1, 1, 1, 0.07);
// Hazard stripes, slot covers and the floor lettering's underline, and the dashes between stripes.
inline constexpr Color hazard = Color::rgb8(245, 196, 0);
inline constexpr Color hazardInk = Color::rgb8(20, 20, 20);
// The floor's centre circle.
inline constexpr Color mark = Color::rgb8(244, 241, 232, 0.22);
// Rail and mount bolts.
inline constexpr Color bolt = Color::rgb8(197, 203, 208, 0.9);

} // namespace clanktide::Field
