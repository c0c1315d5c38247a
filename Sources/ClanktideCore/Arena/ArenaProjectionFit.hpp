#pragma once

#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"
#include "Platform/Scene/Forward.hpp"

namespace clanktide::ArenaProjection {

// Sets up the chain through which the scene draws its world: the projection root scaled to the
// viewport, then an unturned rotation node, then the world node at the origin.
void fit(platform::scene::Node& root, platform::scene::Node& rotation, platform::scene::Node& world,
         Size viewport);

} // namespace clanktide::ArenaProjection
