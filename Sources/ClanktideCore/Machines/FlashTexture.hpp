#pragma once

#include "Platform/Scene/Texture.hpp"

#include <memory>

namespace clanktide {

// The hot glint of a hit: a 64 × 64 radial glow, white-yellow at the centre fading through orange
// to nothing at radius 31. Drawn once for the process and shared by the combatant's hit flash and
// the arena's contact glints.
const std::shared_ptr<const platform::scene::Texture>& flashTexture();

} // namespace clanktide
