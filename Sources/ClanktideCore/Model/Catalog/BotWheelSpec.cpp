/*
 * Builds a wheel's outline about the origin first, then shifts it to the wheel's centre.
 */
#include "ClanktideCore/Model/Catalog/BotWheelSpec.hpp"

#include <algorithm>

namespace clanktide {

Polygon BotWheelSpec::localPolygon() const
{
    const double w = size.width / 2;
    const double h = size.height / 2;
    // A 10 × 20 wheel has half sides 5 and 10, so each corner loses 2 along both edges.
    const double c = 0.4 * std::min(w, h);
    return {{c - w, -h}, {w - c, -h}, {w, c - h},  {w, h - c},
            {w - c, h},  {c - w, h},  {-w, h - c}, {-w, c - h}};
}

Polygon BotWheelSpec::placedPolygon() const
{
    Polygon octagon = localPolygon();
    for (platform::geometry::Point& p : octagon)
        p = {center.x + p.x, center.y + p.y};
    return octagon;
}

} // namespace clanktide
