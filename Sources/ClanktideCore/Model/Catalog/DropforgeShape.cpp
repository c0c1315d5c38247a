/*
 * Builds the die outline from a rounded rectangle on first use and returns the same polygon from
 * then on.
 */
#include "ClanktideCore/Model/Catalog/DropforgeShape.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

namespace clanktide::DropforgeShape {

using platform::geometry::Path;
using platform::geometry::Rect;

const Polygon& diePolygon()
{
    static const Polygon polygon = ContactGeometry::vertices(Path::roundedRect(Rect{-9, 40, 18, 16}, 2));
    return polygon;
}

} // namespace clanktide::DropforgeShape
