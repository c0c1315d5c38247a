#pragma once

#include "ClanktideCore/Theme/PitTheme.hpp"

// The launcher's five colours: the theme's own objects, so a theme change reaches every button.
namespace clanktide::PitInk {

inline const platform::graphics::Color& base() { return PitTheme::base(); }
inline const platform::graphics::Color& panel() { return PitTheme::panel(); }
inline const platform::graphics::Color& edge() { return PitTheme::edge(); }
inline const platform::graphics::Color& muted() { return PitTheme::muted(); }
inline const platform::graphics::Color& orange() { return PitTheme::orange(); }

} // namespace clanktide::PitInk
