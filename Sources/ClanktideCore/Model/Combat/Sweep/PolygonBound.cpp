#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"

#include "ClanktideCore/Model/Combat/Sweep/EdgeBox.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <array>
#include <numbers>

namespace clanktide::sweep {

namespace {

using platform::geometry::Point;
using platform::geometry::Vector;

double squaredDistance(Point a, Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

constexpr std::array<Vector, 8> compass{{{1, 0},
                                         {std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                         {0, 1},
                                         {-std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                         {-1, 0},
                                         {-std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2},
                                         {0, -1},
                                         {std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2}}};

// The compass direction nearest a vector's.
std::size_t octant(Vector v)
{
    // tan(π/8).
    constexpr double t = std::numbers::sqrt2 - 1;
    const double ax = std::abs(v.dx), ay = std::abs(v.dy);
    if (ay <= t * ax) return v.dx >= 0 ? 0 : 4;
    if (ax <= t * ay) return v.dy >= 0 ? 2 : 6;
    if (v.dx >= 0) return v.dy >= 0 ? 1 : 7;
    return v.dy >= 0 ? 3 : 5;
}

// Containment accepts a point when every edge cross product is at least −slack; each edge thus
// bounds the accepted points by a half-plane a little outside it. Eight edges facing eight ways
// already enclose them in a small polygon, whose farthest corner bounds the reach.
double reachOf(std::span<const Point> polygon, Point center, double radius, double slack)
{
    const std::size_t n = polygon.size();
    if (n < 3 || !std::isfinite(slack) || !std::isfinite(radius))
        return std::numeric_limits<double>::infinity();
    struct Side {
        Vector out;
        double limit;
    };
    // Any edges bound the points; the one facing each way most squarely bounds them tightest. Facing is
    // compared squared, so only the chosen edges need their length.
    std::array<std::size_t, compass.size()> chosen;
    chosen.fill(n);
    std::array<double, compass.size()> facing{}, lengths2{};
    for (std::size_t i = 0; i < n; ++i) {
        const Vector e = polygon[i + 1 == n ? 0 : i + 1] - polygon[i];
        const double length2 = e.dot(e);
        if (!(length2 > 0)) continue;
        const Vector out{e.dy, -e.dx};
        const std::size_t m = octant(out);
        const double f = out.dot(compass[m]);
        if (chosen[m] == n || f * f * lengths2[m] > facing[m] * facing[m] * length2) {
            chosen[m] = i;
            facing[m] = f;
            lengths2[m] = length2;
        }
    }
    std::array<Side, compass.size()> sides{};
    for (std::size_t m = 0; m < compass.size(); ++m) {
        if (chosen[m] == n) continue;
        const Point a = polygon[chosen[m]];
        const double length = std::sqrt(lengths2[m]);
        const Vector e = polygon[chosen[m] + 1 == n ? 0 : chosen[m] + 1] - a;
        const Vector out{e.dy / length, -e.dx / length};
        sides[m] = {out, out.dot(a - Point{}) + slack / length};
    }
    // Clip a box far larger than the polygon by the eight half-planes.
    const double half = 1e3 * (radius + 1);
    std::array<Point, 24> first, second;
    std::size_t count = 4;
    first[0] = {center.x - half, center.y - half};
    first[1] = {center.x + half, center.y - half};
    first[2] = {center.x + half, center.y + half};
    first[3] = {center.x - half, center.y + half};
    std::array<Point, 24>* current = &first;
    std::array<Point, 24>* next = &second;
    for (std::size_t m = 0; m < compass.size() && count > 0; ++m) {
        if (chosen[m] == n) continue;
        const Side side = sides[m];
        std::size_t kept = 0;
        Point prev = (*current)[count - 1];
        double sPrev = side.limit - side.out.dot(prev - Point{});
        for (std::size_t k = 0; k < count && kept + 2 <= next->size(); ++k) {
            const Point g = (*current)[k];
            const double s = side.limit - side.out.dot(g - Point{});
            if ((sPrev >= 0) != (s >= 0)) (*next)[kept++] = prev + (g - prev) * (sPrev / (sPrev - s));
            if (s >= 0) (*next)[kept++] = g;
            prev = g;
            sPrev = s;
        }
        count = kept;
        std::swap(current, next);
    }
    // Square roots keep their order: the farthest corner is found squared.
    double farthest2 = 0;
    for (std::size_t k = 0; k < count; ++k)
        farthest2 = std::max(farthest2, squaredDistance((*current)[k], center));
    const double reach = std::max(radius, std::sqrt(farthest2));
    // Still touching the box: the edges do not enclose the polygon (it has no area).
    if (!(reach < half / 4)) return std::numeric_limits<double>::infinity();
    return reach * (1 + 1e-9) + 1e-9;
}

} // namespace

PolygonBound PolygonBound::of(std::span<const Point> polygon, double slack)
{
    if (polygon.empty()) return {};
    const EdgeBox box = EdgeBox::around(polygon);
    const Point center{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    double radius2 = 0;
    for (Point p : polygon)
        radius2 = std::max(radius2, squaredDistance(p, center));
    const double radius = std::sqrt(radius2);
    return {center, radius, reachOf(polygon, center, radius, slack)};
}

void PolygonBound::ofEach(const PolygonList& polygons, double slack, std::vector<PolygonBound>& into)
{
    into.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i)
        into[i] = of(polygons[i], slack);
}

PolygonBound PolygonBound::around(const std::vector<PolygonBound>& bounds)
{
    if (bounds.empty()) return {};
    double minX = bounds[0].center.x, maxX = minX, minY = bounds[0].center.y, maxY = minY;
    for (const PolygonBound& b : bounds) {
        minX = std::min(minX, b.center.x);
        maxX = std::max(maxX, b.center.x);
        minY = std::min(minY, b.center.y);
        maxY = std::max(maxY, b.center.y);
    }
    PolygonBound all{{(minX + maxX) / 2, (minY + maxY) / 2}, 0, 0};
    for (const PolygonBound& b : bounds) {
        const double dx = b.center.x - all.center.x, dy = b.center.y - all.center.y;
        const double offset = std::sqrt(dx * dx + dy * dy);
        all.radius = std::max(all.radius, offset + b.radius);
        all.reach = std::max(all.reach, offset + b.reach);
    }
    return all;
}

double PolygonBound::slackFor(double smallest)
{
    if (!(smallest > 0)) return std::numeric_limits<double>::infinity();
    return -ContactGeometry::containmentSlack / (smallest * smallest);
}

} // namespace clanktide::sweep
