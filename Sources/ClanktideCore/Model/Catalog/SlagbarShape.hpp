#pragma once

#include "Platform/Geometry/Point.hpp"

#include <vector>

namespace clanktide::SlagbarShape {

// The drive wheels' centres, in the drive geometry's wheel order.
std::vector<platform::geometry::Point> wheelSpots();

} // namespace clanktide::SlagbarShape
