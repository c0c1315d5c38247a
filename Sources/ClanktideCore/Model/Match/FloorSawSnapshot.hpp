#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawState.hpp"

namespace clanktide {

// One floor saw's slice as its presentation sees it.
struct FloorSawSnapshot {
    FloorSawPhase phase = FloorSawPhase::retracted;
    // The exposed blade in the saw's own coordinates: the disc first, then the teeth.
    PolygonList polygons;
    // 0 retracted or warning, the rising progress while rising, 1 active, falling back while retracting.
    double exposure = 0;
    // The blade's rotation; the polygons already show it.
    double bladePhase = 0;

    friend bool operator==(const FloorSawSnapshot&, const FloorSawSnapshot&) = default;
};

} // namespace clanktide
