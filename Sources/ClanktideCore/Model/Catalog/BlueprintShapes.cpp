/*
 * Makes the point lists that blueprints are built from, all centred on the origin, so a part can
 * be placed and turned afterwards without first moving its shape.
 */
#include "ClanktideCore/Model/Catalog/BlueprintShapes.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <cmath>
#include <numbers>

namespace clanktide::BlueprintShapes {

using platform::geometry::Point;

Polygon circle(double radius, int count) { return ContactGeometry::circle({0, 0}, radius, count); }

Polygon turned(const Polygon& polygon, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Polygon result;
    result.reserve(polygon.size());
    for (Point p : polygon)
        result.push_back({p.x * c - p.y * s, p.x * s + p.y * c});
    return result;
}

PolygonList teeth(double baseRadius, double reach, int count)
{
    PolygonList result;
    if (count <= 0) return result;
    // The root sinks 3 inside the base circle to leave no gap; `reach` counts from the origin, so
    // teeth(27, 35, 4) run from 24 to 35.
    const Polygon tooth{{-3, baseRadius - 3}, {3, baseRadius - 3}, {2, reach}, {-2, reach}};
    for (int i = 0; i < count; ++i)
        result.push_back(turned(tooth, 2 * std::numbers::pi * i / count));
    return result;
}

} // namespace clanktide::BlueprintShapes
