#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

#include <string_view>

// The front end's theme: its colours and the three faces of its one type family, registered from
// the game's resources on first use.
namespace clanktide::PitTheme {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::FontWeight;

// Each colour is one object for the whole process; `Palette` hands out some of the same ones.
const Color& base();
const Color& panel();
const Color& edge();
const Color& muted();
const Color& paper();
const Color& orange();
const Color& coral();

// "Geist-Regular" below medium, "Geist-SemiBold" from medium to below bold, "Geist-ExtraBold" from bold.
std::string_view faceName(FontWeight weight);
// The theme face for the weight; the system face of that size and weight when it is missing.
Font font(double size, FontWeight weight);
// The bold face, for headings and buttons.
Font display(double size);
// The face of that name, or the system face of the size and weight when there is none.
Font faceOrSystem(std::string_view faceName, double size, FontWeight weight);

// Registers the three font files of "LauncherArt/Fonts" once per process; missing or broken
// files are skipped. `font` runs it first; later calls do nothing. Returns the faces this call
// registered.
int registerFaces();

} // namespace clanktide::PitTheme
