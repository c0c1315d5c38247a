#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <span>

// The cutting footprint of a pop-up floor saw. The blade is a vertical disc of radius 22 with twelve
// teeth reaching radius 26; exposure e puts the floor line (1 − e)·26 above the blade's centre, and
// whatever stands above it shows from overhead as thin strips along the blade's line.
namespace clanktide::FloorSawGeometry {

using platform::geometry::Point;

constexpr double bladeRadius = 22;
constexpr double toothReach = 26;
constexpr int toothCount = 12;
// Half the width of a standing part's footprint across the blade's line.
constexpr double stripHalfWidth = 2;

// The part of `polygon` (in the blade's plane) strictly above `height`. The polygon must not be empty.
Polygon aboveFloor(std::span<const Point> polygon, double height);

// Nothing when the saw is not out; otherwise exactly 1 + toothCount entries in the saw's floor
// frame: the blade's strip, then tooth 0 … 11. An entry whose part is below the floor is empty, so
// entry k always belongs to the same tooth.
PolygonList exposedPolygons(double exposure, double bladePhase);

} // namespace clanktide::FloorSawGeometry
