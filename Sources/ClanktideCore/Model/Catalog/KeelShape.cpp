/*
 * Computes disk teeth at quarter-turn steps in machine coordinates, then shifts them for a path
 * about the disk's centre.
 */
#include "ClanktideCore/Model/Catalog/KeelShape.hpp"

#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <cmath>
#include <numbers>

namespace clanktide::KeelShape {

Polygon toothVertices(int index)
{
    if (index < 0 || index > 3) modelFailure("keel has disk teeth 0 to 3 only");
    const double theta = index * std::numbers::pi / 2;
    // Tooth 0 has theta 0, so c is 19, e is −34 and the corners are (19, −34), (10.45, −18.7) and
    // (17.5, −23.8).
    const double c = 19 * std::cos(theta);
    const double e = 19 * std::sin(theta) + diskCenter.y;
    return {{c, e}, {0.55 * c, 0.55 * e}, {0.7 * (c + 6), 0.7 * e}};
}

platform::geometry::Path toothPath(int index)
{
    Polygon tooth = toothVertices(index);
    for (platform::geometry::Point& p : tooth)
        p = {p.x - diskCenter.x, p.y - diskCenter.y};
    return ContactGeometry::path(tooth);
}

} // namespace clanktide::KeelShape
