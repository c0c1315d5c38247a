#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>

// Where the arena's hazards stand, in arena world units (y up, origin at the arena's lower-left).
// The scene, the furniture, the HUD and the self-check all ask here, so the hazards drawn, the
// hazards that hit and the hazards the HUD avoids coincide. Every list keeps a fixed order: callers
// index hammers, screws and saws by position.
namespace clanktide::HazardLayout {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

struct HammerAnchor {
    Point pivot;
    // (cos, sin) of the heading points from the corner towards the middle of the arena.
    double heading = 0;

    friend constexpr bool operator==(HammerAnchor, HammerAnchor) = default;
};

struct FloorSawAnchor {
    int id = 0;
    Point center;
    // Direction of the blade's line: the saw's local x axis.
    double heading = 0;

    friend constexpr bool operator==(FloorSawAnchor, FloorSawAnchor) = default;
};

using Triangle = std::array<Point, 3>;

// Construction-time placements, used only until the scene's first layout.
const std::array<HammerAnchor, 4>& hammers();
const std::array<Point, 2>& screwCenters();
constexpr Size screwBarrelSize{112, 18};
const std::array<Rect, 2>& spikeRows();
const std::array<Triangle, 16>& spikeTriangles();

// Placements in an arena of the given world size.
std::array<HammerAnchor, 4> hammers(Size arena);
std::array<Point, 2> screwCenters(Size arena);
std::array<Rect, 2> spikeRows(Size arena);
// Eight triangles with their bases side by side along the row's lower edge and apexes on its upper edge.
std::array<Triangle, 8> spikeTriangles(Rect row);
std::array<FloorSawAnchor, 4> floorSawAnchors(Size arena);

} // namespace clanktide::HazardLayout
