#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

namespace clanktide {

// How far a ray from `from` along `direction` (in units of its length) runs before it crosses an
// edge of one of the closed polygons; `limit` when nothing is nearer. Edges nearly parallel to the
// ray (|cross| ≤ 1e-5) are ignored, so a zero direction or a degenerate edge never crosses. A
// crossing counts at distance ≥ 0 anywhere on the edge, its ends included.
double shotDistance(const PolygonList& polygons, platform::geometry::Point from,
                    platform::geometry::Vector direction, double limit);

} // namespace clanktide
