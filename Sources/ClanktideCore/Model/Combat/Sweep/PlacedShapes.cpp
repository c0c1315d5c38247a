/*
 * Moves local polygons into the arena at a pose, with bounds either carried along from local ones
 * or measured afresh.
 */
#include "ClanktideCore/Model/Combat/Sweep/PlacedShapes.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

namespace clanktide::sweep {

void PlacedShapes::place(const PolygonList& local, const std::vector<PolygonBound>& localBounds,
                         const PolygonBound& localAll, const WeaponPose& pose, Turning& turning)
{
    placePolygons(local, pose, turning);
    // `placePolygons` has just turned `turning` to this heading, so its cosine and sine are
    // reused.
    const Placement placement(pose, turning);
    bounds.resize(localBounds.size());
    for (std::size_t i = 0; i < localBounds.size(); ++i)
        bounds[i] = placement(localBounds[i]);
    all = placement(localAll);
}

void PlacedShapes::placePolygons(const PolygonList& local, const WeaponPose& pose, Turning& turning)
{
    const Placement placement(pose, turning);
    polygons.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i)
        placement(local[i], polygons[i]);
}

void PlacedShapes::measure()
{
    // The polygons are already at arena scale, so the slack is not divided as in `slackFor`.
    PolygonBound::ofEach(polygons, -ContactGeometry::containmentSlack, bounds);
    all = PolygonBound::around(bounds);
}

} // namespace clanktide::sweep
