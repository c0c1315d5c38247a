/*
 * Supplies the outlines of the hull, the drum and its three teeth, and the wheel positions. Hull
 * and drum are built once on first use, while the teeth are worked out for each phase asked for.
 * toothPath takes its tooth from the same cutting polygons, so the two shapes cannot drift apart.
 */
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"

#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <cmath>

namespace clanktide::KilnjawShape {

using platform::geometry::Path;
using platform::geometry::Rect;

const Polygon& hullPolygon()
{
    static const Polygon polygon = ContactGeometry::vertices(Path::roundedRect(Rect{-24, -36, 48, 54}, 9));
    return polygon;
}

const Polygon& drumPolygon()
{
    static const Polygon polygon = ContactGeometry::vertices(Path::roundedRect(Rect{-12, -10, 24, 20}, 3));
    return polygon;
}

PolygonList cuttingPolygons(double phase)
{
    PolygonList teeth;
    cuttingPolygons(phase, teeth);
    return teeth;
}

void cuttingPolygons(double phase, PolygonList& into)
{
    // The tip moves between 54 and 58, so a tooth rooted at 52 stays 2 to 6 long and never folds
    // over.
    const double tip = 56 + 2 * std::cos(phase);
    into.resize(3);
    into[0].assign({{-10, 52}, {-4, 52}, {-5, tip}, {-9, tip}});
    into[1].assign({{-3, 52}, {3, 52}, {2, tip}, {-2, tip}});
    into[2].assign({{4, 52}, {10, 52}, {9, tip}, {5, tip}});
}

Path toothPath(int index, platform::geometry::Point around)
{
    if (index < 0 || index > 2) modelFailure("kilnjaw has drum teeth 0 to 2 only");
    Polygon tooth = cuttingPolygons(0)[std::size_t(index)];
    for (platform::geometry::Point& p : tooth)
        p = {p.x - around.x, p.y - around.y};
    return ContactGeometry::path(tooth);
}

std::vector<platform::geometry::Point> wheelSpots()
{
    std::vector<platform::geometry::Point> spots;
    // Reading the centres from the drive geometry keeps these spots in step with the wheels it
    // lists, in the same order.
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(BotKind::kilnjaw).wheels())
        spots.push_back(wheel.center);
    return spots;
}

} // namespace clanktide::KilnjawShape
