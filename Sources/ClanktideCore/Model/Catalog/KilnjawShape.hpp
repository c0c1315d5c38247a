#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Path.hpp"

namespace clanktide::KilnjawShape {

// The chassis outline: a rounded rectangle from (−24, −36), 48 × 54, corner radius 9.
const Polygon& hullPolygon();
// The drum outline: a rounded rectangle from (−12, −10), 24 × 20, corner radius 3.
const Polygon& drumPolygon();

// The three drum teeth, left to right, from the base line y = 52 out to a tip line that moves
// between 54 and 58 as the drum turns.
PolygonList cuttingPolygons(double phase);
// The same into a list kept by the caller, reusing its storage.
void cuttingPolygons(double phase, PolygonList& into);

// The closed outline of tooth `index` (0…2) at phase 0, moved by −`around`; (0, 44), the drum's
// centre, gives the tooth as the drum carrier draws it. Any other index stops the program.
platform::geometry::Path toothPath(int index, platform::geometry::Point around);

// The drive wheels' centres, in the drive geometry's wheel order.
std::vector<platform::geometry::Point> wheelSpots();

} // namespace clanktide::KilnjawShape
