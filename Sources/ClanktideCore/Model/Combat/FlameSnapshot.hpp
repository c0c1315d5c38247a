#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"

#include <string>

namespace clanktide {

// One burning flame as presentation sees it.
struct FlameSnapshot {
    CombatantSlot slot = CombatantSlot::player;
    BotKind kind;
    // The id of the machine's flame port.
    std::string portID;
    // Arena position of the port's outlet.
    platform::geometry::Point source;
    // The flame's reach in arena coordinates; empty when nothing burned in the step.
    PolygonList polygons;
    // Seconds of burning in the last step.
    double emittedSeconds = 0;

    friend bool operator==(const FlameSnapshot&, const FlameSnapshot&) = default;
};

} // namespace clanktide
