#pragma once

#include "Platform/Geometry/Point.hpp"

#include <vector>

namespace clanktide {

// An implicitly closed point list (the closing point is not repeated); counter-clockwise when it
// encloses area.
using Polygon = std::vector<platform::geometry::Point>;
using PolygonList = std::vector<Polygon>;

} // namespace clanktide
