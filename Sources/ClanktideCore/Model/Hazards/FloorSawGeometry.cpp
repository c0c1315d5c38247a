/*
 * Turns a saw's exposure and blade angle into flat strips seen from overhead. The exposure sets a
 * floor line in the blade's upright plane; the disc is cut there as a chord and each turned tooth
 * is clipped there, and only the x range of what remains is kept. The same clipping serves callers
 * with a polygon of their own, its output going through a callback so that the teeth need no heap
 * storage while being cut.
 */
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace clanktide::FloorSawGeometry {

namespace {

// Outer corners on the reach circle: √(26² − 1.4²).
constexpr double toothTip = 25.96228033128061;
constexpr std::array<Point, 4> tooth{{{-2, 21}, {2, 21}, {1.4, toothTip}, {-1.4, toothTip}}};

// A convex quadrilateral clipped by one line keeps at most five points.
struct SmallPolygon {
    // Appending does not check the bound, so the eight slots rely on the clipped input being a
    // convex quadrilateral.
    std::array<Point, 8> points;
    int count = 0;
    void append(Point p) { points[count++] = p; }
};

template <typename Sink> void clipAbove(std::span<const Point> polygon, double y0, Sink&& append)
{
    // Reading the last point first closes the ring, which is why an empty polygon must never get
    // here.
    Point prev = polygon.back();
    for (Point cur : polygon) {
        // The two ends lie on different sides of the line, so their heights differ and the
        // division cannot be by zero.
        if ((y0 < prev.y) != (y0 < cur.y))
            append(Point{prev.x + (cur.x - prev.x) * (y0 - prev.y) / (cur.y - prev.y), y0});
        if (y0 < cur.y) append(cur);
        prev = cur;
    }
}

Polygon strip(double x0, double x1)
{
    return {{x0, -stripHalfWidth}, {x1, -stripHalfWidth}, {x1, stripHalfWidth}, {x0, stripHalfWidth}};
}

} // namespace

Polygon aboveFloor(std::span<const Point> polygon, double height)
{
    Polygon result;
    if (polygon.empty()) return result;
    clipAbove(polygon, height, [&](Point p) { result.push_back(p); });
    return result;
}

PolygonList exposedPolygons(double exposure, double bladePhase)
{
    PolygonList polygons;
    // Written as a negation so that a NaN exposure also yields nothing.
    if (!(exposure > 0)) return polygons;
    double sink = (1 - std::min(exposure, 1.0)) * toothReach;
    polygons.reserve(1 + toothCount);

    // Squared half chord: exposure 0.5 gives sink 13 and 484 − 169 = 315, a strip about 17.7 to
    // each side. Below exposure 4/26 the sink passes 22 and this turns negative, though a tooth
    // may already show.
    double c = bladeRadius * bladeRadius - sink * sink;
    polygons.push_back(c > 0 ? strip(-std::sqrt(c), std::sqrt(c)) : Polygon{});

    for (int i = 0; i < toothCount; ++i) {
        double angle = bladePhase + i * std::numbers::pi / 6;
        double cosA = std::cos(angle), sinA = std::sin(angle);
        std::array<Point, 4> turned;
        for (int k = 0; k < 4; ++k)
            turned[k] = {tooth[k].x * cosA - tooth[k].y * sinA, tooth[k].x * sinA + tooth[k].y * cosA};

        SmallPolygon above;
        clipAbove(turned, sink, [&](Point p) { above.append(p); });
        if (above.count < 3) {
            // The empty entry holds this tooth's place in the list.
            polygons.emplace_back();
            continue;
        }
        auto [lo, hi] = std::minmax_element(above.points.begin(), above.points.begin() + above.count,
                                            [](Point a, Point b) { return a.x < b.x; });
        polygons.push_back(lo->x < hi->x ? strip(lo->x, hi->x) : Polygon{});
    }
    return polygons;
}

} // namespace clanktide::FloorSawGeometry
