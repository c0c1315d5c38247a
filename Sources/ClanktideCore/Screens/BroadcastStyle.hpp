#pragma once

#include "Platform/Graphics/Color.hpp"

#include <memory>
#include <string>

namespace clanktide {
class BroadcastButton;
}

// The broadcast look shared by the match HUD and the garage: seven named colours, each one object
// for the process (five are the theme's own), and the flat custom-drawn push button.
namespace clanktide::BroadcastStyle {

using platform::graphics::Color;

const Color& ink();   // darkest plates, prominent button titles
const Color& steel(); // raised plates and normal buttons
const Color& line();  // rules, bar tracks, button outlines
const Color& cream(); // primary text, the player's stripe and bar
const Color& muted(); // inactive values
const Color& ready(); // active values, the player's win accent
const Color& coral(); // alerts, the rival's win accent

// A borderless button with the 17-point bold theme face, a cream tint and the title as its
// accessibility label; no action set.
std::shared_ptr<BroadcastButton> button(const std::string& title, bool prominent);

} // namespace clanktide::BroadcastStyle
