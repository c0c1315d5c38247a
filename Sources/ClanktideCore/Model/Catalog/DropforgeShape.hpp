#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"

namespace clanktide::DropforgeShape {

// The hammer die: a rounded rectangle from (−9, 40), 18 × 16, corner radius 2, ahead of the arm's
// pivot.
const Polygon& diePolygon();

} // namespace clanktide::DropforgeShape
