#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <span>
#include <vector>

namespace clanktide {

class PolygonBuffer;

// The shared polygon toolkit of collision, weapon contact, damage, flames and hazards. Pure
// functions: they keep no state and allocate nothing beyond their results. Containment, clipping and
// separation expect convex counter-clockwise polygons and do not check them. Callers rely on the
// exact order of every output (the first clipped point is the contact, the first piece hit wins).
namespace ContactGeometry {

using platform::geometry::Path;
using platform::geometry::PathElement;
using platform::geometry::Point;
using platform::geometry::Vector;

// An edge cross product down to this still counts as inside.
inline constexpr double containmentSlack = -0.001;
// A last point this close to the first is the path's closing point.
inline constexpr double closingPointDistance = 0.001;
// Subtraction pieces with no more absolute area than this are slivers along the cutter's lines.
inline constexpr double minimumPieceArea = 0.001;
// Shorter edges give no separating axis and cut nothing.
inline constexpr double degenerateEdgeLength = 1e-7;
inline constexpr int curveSamples = 12;

struct Separation {
    // Unit axis pointing from B towards A.
    Vector normal;
    // How far A must move along `normal` to just touch B; 0 when touching.
    double depth = 0;

    friend bool operator==(const Separation&, const Separation&) = default;
};

// Signed area, positive when counter-clockwise; 0 below three points.
double area(std::span<const Point> polygon);

// The path's points as one list (subpaths are not kept apart, curves sampled in 12 steps), without
// a closing point, made counter-clockwise.
Polygon vertices(const Path& path);
Polygon vertices(std::span<const PathElement> elements);

// A closed path through the points; the empty path for an empty polygon.
Path path(std::span<const Point> polygon);

// `count` points on the circle, the first on the +x axis, counter-clockwise. A count of 0 or less
// gives nothing.
Polygon circle(Point center, double radius, int count);

// Inside or on every edge, with a small slack; false below three points.
bool contains(Point point, std::span<const Point> convex);

// The subject clipped to a convex clip polygon, in the subject's orientation; repeated points may
// appear where edges meet. An empty clip polygon gives the subject.
Polygon intersection(std::span<const Point> subject, std::span<const Point> clip);

// The signed area of that intersection, as `area(intersection(subject, clip))` gives it, without
// building the polygon.
double intersectionArea(std::span<const Point> subject, std::span<const Point> clip);

// The subject minus a convex cutter as convex pieces (for a convex subject), at most one per cutter
// edge in cutter order; an edge shorter than `degenerateEdgeLength` (a repeated point) cuts nothing,
// so a cutter of one point leaves the subject whole. An empty cutter removes everything.
PolygonList subtract(std::span<const Point> subject, std::span<const Point> cutter);
// The same pieces appended to a working buffer, for chains of subtractions that must not allocate.
void subtract(std::span<const Point> subject, std::span<const Point> cutter, PolygonBuffer& into);

// Separating-axis test of two convex polygons; absent when they are apart.
std::optional<Separation> separation(std::span<const Point> a, std::span<const Point> b);

// The first point of their intersection, else the first vertex of A inside B, else the first vertex
// of B inside A.
std::optional<Point> contact(std::span<const Point> a, std::span<const Point> b);

} // namespace ContactGeometry

} // namespace clanktide
