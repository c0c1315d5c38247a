#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

namespace clanktide {

// One impulse of a coupled move against a wall or furniture, for diagnostics and tests.
struct StaticContactAudit {
    BotKind kind;
    double mass = 1;
    double inertia = 1;
    platform::geometry::Vector velocityBefore;
    double spinBefore = 0;
    platform::geometry::Vector velocityAfter;
    double spinAfter = 0;
    platform::geometry::Vector normal;
    platform::geometry::Point point;
    double impulse = 0;
    double stepLength = 0;
};

} // namespace clanktide
