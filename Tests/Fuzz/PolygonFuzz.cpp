#include "FuzzCheck.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <cmath>

// Two point sets from the input made convex (the toolkit's promise is for convex counter-clockwise
// polygons), the cutter with some of its points repeated: the pieces of the subtraction are convex,
// counter-clockwise and, with what the cutter covers, make up the subject. A wild input gives any
// doubles, unchecked shapes: nothing may fault, and finite points give finite pieces.

namespace fuzz {

namespace cg = clanktide::ContactGeometry;
using clanktide::Polygon;
using clanktide::PolygonList;
using platform::geometry::Point;

namespace {

// Counter-clockwise, without repeated or collinear points.
Polygon convexHull(Polygon points)
{
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    Polygon hull(2 * points.size());
    std::size_t k = 0;
    auto turn = [](Point o, Point a, Point b) { return (a - o).cross(b - o); };
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool finite(std::span<const Point> points)
{
    return std::all_of(points.begin(), points.end(),
                       [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

bool convexCounterClockwise(const Polygon& p, double slack)
{
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if ((b - a).cross(c - b) < -slack) return false;
    }
    return cg::area(p) > 0;
}

} // namespace

void checkPolygonSubtraction(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    const std::uint8_t mode = in.byte();
    const bool wild = mode & 1;
    const std::size_t subjectCount = 3 + in.byte() % 14, cutterCount = in.byte() % 14;
    const std::uint16_t repeats = in.u16();
    const double range = 1 + in.byte() % 100;
    Polygon subject(subjectCount), cutter(cutterCount);
    for (Point& p : subject)
        p = {in.value(range, wild), in.value(range, wild)};
    for (Point& p : cutter)
        p = {in.value(range, wild), in.value(range, wild)};

    if (wild) {
        const PolygonList pieces = cg::subtract(subject, cutter);
        const bool modest =
            std::all_of(subject.begin(), subject.end(),
                        [](Point p) { return std::abs(p.x) < 1e100 && std::abs(p.y) < 1e100; }) &&
            std::all_of(cutter.begin(), cutter.end(),
                        [](Point p) { return std::abs(p.x) < 1e100 && std::abs(p.y) < 1e100; });
        for (const Polygon& piece : pieces)
            expect(!modest || finite(piece), "finite polygons give finite pieces");
        return;
    }

    subject = convexHull(subject);
    const Polygon hull = convexHull(cutter);
    cutter.clear();
    for (std::size_t i = 0; i < hull.size(); ++i) {
        cutter.push_back(hull[i]);
        if (repeats >> (i % 16) & 1) cutter.push_back(hull[i]);
    }
    const PolygonList pieces = cg::subtract(subject, cutter);
    if (cutter.empty()) {
        expect(pieces.empty(), "an empty cutter removes everything");
        return;
    }
    const double slack = 1e-9 * range * range;
    expect(pieces.size() <= std::max<std::size_t>(hull.size(), 1), "at most one piece per cutter edge");
    double kept = 0;
    for (const Polygon& piece : pieces) {
        expect(finite(piece), "pieces are finite");
        expect(convexCounterClockwise(piece, slack), "pieces are convex and counter-clockwise");
        kept += cg::area(piece);
    }
    if (subject.size() < 3) return;
    // The toolkit drops pieces of next to no area, at most one per cutter edge.
    const double covered = hull.size() >= 3 ? cg::area(cg::intersection(subject, hull)) : 0;
    const double dropped = double(hull.size() + 1) * cg::minimumPieceArea;
    expect(std::abs(kept + covered - cg::area(subject)) <= dropped + slack * 100,
           "the pieces and what the cutter covers make up the subject");
}

} // namespace fuzz
