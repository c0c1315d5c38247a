#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Path.hpp"

namespace clanktide::KeelShape {

// The disk's centre, behind the machine.
inline constexpr platform::geometry::Point diskCenter{0, -34};

// The three corners of disk tooth `index` (0…3) in machine coordinates. The 0.55 and 0.7 factors
// scale about the machine's origin, not the disk's centre, so the four teeth differ: they are the
// very polygons the disk cuts with. Any other index stops the program.
Polygon toothVertices(int index);

// The same tooth as a closed path relative to the disk's centre.
platform::geometry::Path toothPath(int index);

} // namespace clanktide::KeelShape
