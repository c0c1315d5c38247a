#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Point.hpp"

namespace clanktide {

// Where a machine and its weapon are at one instant: the common currency of all combat geometry.
// A local point p stands in the arena at origin + scale · (p turned by heading).
struct WeaponPose {
    BotKind kind;
    platform::geometry::Point origin;
    // Radians; the nose (local +y) points along (−sin, cos) of it.
    double heading = 0;
    // The weapon phase: a turn angle for spinners and pivoting arms, a cycle position for strokes.
    double spin = 0;
    bool live = false;
    // Local units × scale = arena units.
    double scale = 1;

    friend bool operator==(const WeaponPose&, const WeaponPose&) = default;
};

} // namespace clanktide
