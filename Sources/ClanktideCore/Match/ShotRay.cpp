/*
 * Finds the nearest crossing of a ray with a list of polygons by testing each edge in turn.
 */
#include "ClanktideCore/Match/ShotRay.hpp"

#include <cmath>

namespace clanktide {

namespace {

// Below this the ray and the edge are taken as parallel.
constexpr double parallelCross = 1e-5;

} // namespace

double shotDistance(const PolygonList& polygons, platform::geometry::Point from,
                    platform::geometry::Vector direction, double limit)
{
    double best = limit;
    for (const Polygon& polygon : polygons) {
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = polygon[i];
            const auto b = polygon[(i + 1) % n];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double cross = direction.dx * ey - direction.dy * ex;
            // Written as a negated comparison so that a NaN cross is skipped too.
            if (!(std::abs(cross) > parallelCross)) continue;
            const double wx = a.x - from.x, wy = a.y - from.y;
            // From (0, 0) along (1, 0), the edge (5, -1) to (5, 1) gives t = 5 along the ray and u
            // = 0.5 along the edge.
            const double t = (wx * ey - wy * ex) / cross;
            const double u = (wx * direction.dy - wy * direction.dx) / cross;
            if (t >= 0 && u >= 0 && u <= 1 && t < best) best = t;
        }
    }
    return best;
}

} // namespace clanktide
