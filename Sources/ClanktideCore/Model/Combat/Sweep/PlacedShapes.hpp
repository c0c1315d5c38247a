#pragma once

#include "ClanktideCore/Model/Combat/Sweep/Placement.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Turning.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

#include <cstddef>
#include <vector>

namespace clanktide::sweep {

// The attacker's polygons placed in the arena, with their bounds; the lists are kept from sample to
// sample, so placing allocates nothing once they have grown.
struct PlacedShapes {
    PolygonList polygons;
    std::vector<PolygonBound> bounds;
    PolygonBound all;

    // Places every polygon of a local list, and moves the bounds measured on it along.
    void place(const PolygonList& local, const std::vector<PolygonBound>& localBounds,
               const PolygonBound& localAll, const WeaponPose& pose, Turning& turning);
    // Places every polygon of a local list, leaving the bounds for `measure`.
    void placePolygons(const PolygonList& local, const WeaponPose& pose, Turning& turning);
    // Places one polygon of a local list, leaving the others as they were. Always inlined: a resting
    // sample of the sweep does little else.
    [[gnu::always_inline]] void placeOne(const PolygonList& local, std::size_t i, const WeaponPose& pose,
                                         Turning& turning)
    {
        polygons.resize(local.size());
        Placement(pose, turning)(local[i], polygons[i]);
    }
    // Bounds worked out from the polygons as they stand in the arena.
    void measure();
};

} // namespace clanktide::sweep
