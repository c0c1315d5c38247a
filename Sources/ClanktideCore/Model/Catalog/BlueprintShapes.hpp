#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"

#include <initializer_list>

namespace clanktide::BlueprintShapes {

// Blueprint circles are always this fine.
inline constexpr int circlePoints = 24;

// `count` points on a circle about the origin, the first on +x, counter-clockwise.
Polygon circle(double radius, int count = circlePoints);

// `count` trapezoid teeth standing on a circle of `baseRadius` out to `reach`, tooth 0 pointing to
// the front (+y), the others following counter-clockwise.
PolygonList teeth(double baseRadius, double reach, int count);

// The points turned about the origin.
Polygon turned(const Polygon& polygon, double angle);

} // namespace clanktide::BlueprintShapes
