/*
 * Assigns every scale and angle outright instead of multiplying, so fitting again for a new
 * viewport keeps nothing of the last scale, and only the root carries the interface scale.
 */
#include "ClanktideCore/Arena/ArenaProjectionFit.hpp"

#include "Platform/Scene/Node.hpp"

namespace clanktide::ArenaProjection {

void fit(platform::scene::Node& root, platform::scene::Node& rotation, platform::scene::Node& world,
         Size viewport)
{
    const double s = interfaceScale(viewport);
    root.setPosition({0, 0});
    root.setXScale(s);
    root.setYScale(s);
    root.setZRotation(0);

    rotation.setScale(1);
    rotation.setZRotation(0);

    world.setScale(1);
    world.setZRotation(0);
    world.setPosition({0, 0});
}

} // namespace clanktide::ArenaProjection
