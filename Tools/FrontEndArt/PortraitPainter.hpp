#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Graphics/Bitmap.hpp"

namespace platform::render {
class Renderer;
}

namespace frontendart {

// Pixels on each side of a portrait.
inline constexpr int portraitSize = 512;
// The garage's heading, radians.
inline constexpr double portraitHeading = 2.58;
// How much of the square the machine's box fills.
inline constexpr double portraitFill = 0.88;

// The machine as the player's, no edition, at rest and turned to the garage's heading, rendered
// with its rig where it has one and its drawing otherwise, centred on transparency; no shadow.
platform::graphics::Bitmap paintPortrait(platform::render::Renderer& renderer, clanktide::BotKind kind);

} // namespace frontendart
