#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace clanktide::sweep {

// How far a polygon reaches from a centre: every vertex lies within `radius`, and every point its
// slackened containment test accepts, or its clipping keeps, within `reach`. Two polygons farther
// apart than that cannot touch, so the sweep neither places nor tests them. A bound that cannot be
// worked out has an infinite reach, and then may touch anything.
struct PolygonBound {
    platform::geometry::Point center;
    double radius = 0;
    double reach = std::numeric_limits<double>::infinity();

    // The bound of a polygon whose containment test accepts points up to `slack` outside, in the
    // polygon's own units (see `slackFor`). An empty polygon has the default bound.
    static PolygonBound of(std::span<const platform::geometry::Point> polygon, double slack);
    // The bound of each polygon, into a kept list.
    static void ofEach(const PolygonList& polygons, double slack, std::vector<PolygonBound>& into);
    // One circle around several bounds; none gives the default bound.
    static PolygonBound around(const std::vector<PolygonBound>& bounds);
    // The containment slack of a polygon in its own frame, for every placement scale from `smallest`
    // up; infinite for a scale that is not positive.
    static double slackFor(double smallest);
};

// Room for rounding between a bound and the points it encloses.
inline double roundingRoom(const PolygonBound& a, const PolygonBound& b)
{
    return 1e-7 * (1 + std::abs(a.center.x) + std::abs(a.center.y) + std::abs(b.center.x) +
                   std::abs(b.center.y) + a.radius + b.radius);
}

// False only when the two cannot touch. Unknown (non-finite) bounds may always touch.
inline bool mayTouch(const PolygonBound& a, const PolygonBound& b)
{
    // Compared squared: the rounding room is far wider than squaring's error.
    const double within = roundingRoom(a, b) + std::max(a.radius + b.reach, a.reach + b.radius);
    const double dx = a.center.x - b.center.x, dy = a.center.y - b.center.y;
    return !(dx * dx + dy * dy > within * within);
}

// A lower bound of the distance between their points; 0 when unknown.
inline double gapBetween(const PolygonBound& a, const PolygonBound& b)
{
    const double dx = a.center.x - b.center.x, dy = a.center.y - b.center.y;
    const double gap = std::sqrt(dx * dx + dy * dy) - a.radius - b.radius - roundingRoom(a, b);
    return gap > 0 ? gap : 0;
}

} // namespace clanktide::sweep
