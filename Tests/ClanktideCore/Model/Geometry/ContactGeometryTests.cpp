/*
 * Checks the polygon routines that hits and damage rest on: area, flattening of paths,
 * containment, clipping, subtraction, separation and contact points. Most tests use small squares
 * whose results can be worked out by hand; others compare routines with each other, for instance
 * the area of subtracted pieces against the area of the intersection. Many comparisons include the
 * order of vertices and pieces, so a change that keeps the shape but starts at another corner
 * fails. The last test checks the catalogue's hulls, not the routines.
 */
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace clanktide {
namespace {

namespace cg = ContactGeometry;
using platform::geometry::Path;
using platform::geometry::PathElement;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

// With x0 < x1 and y0 < y1 the corners run counter-clockwise from the lower left, giving the edges
// bottom, right, top, left. Cutters need that winding, and the tests on piece order depend on that
// edge order.
Polygon square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

const Polygon unit = square(0, 0, 1, 1);

// Works on its own copy, so the shared unit square can be passed in again and again.
Polygon shifted(Polygon p, double dx, double dy)
{
    for (Point& q : p)
        q = {q.x + dx, q.y + dy};
    return p;
}

TEST(ContactGeometryTest, AreaIsSignedAndZeroBelowThreePoints)
{
    EXPECT_DOUBLE_EQ(cg::area(square(0, 0, 2, 2)), 4);
    // The same square walked clockwise, hence the same size with a minus sign.
    EXPECT_DOUBLE_EQ(cg::area(Polygon{{0, 0}, {0, 2}, {2, 2}, {2, 0}}), -4);
    EXPECT_EQ(cg::area(Polygon{{0, 0}, {5, 5}}), 0);
    EXPECT_EQ(cg::area({}), 0);
}

TEST(ContactGeometryTest, VerticesDropsClosingPointAndMakesCounterClockwise)
{
    Path closedTriangle;
    closedTriangle.moveTo({0, 0});
    closedTriangle.lineTo({4, 0});
    closedTriangle.lineTo({0, 3});
    // Lies 0.0005 from the start, close enough to count as the closing point, so it is dropped and
    // three vertices remain.
    closedTriangle.lineTo({0.0005, 0});
    closedTriangle.close();
    EXPECT_EQ(cg::vertices(closedTriangle), (Polygon{{0, 0}, {4, 0}, {0, 3}}));

    Path clockwise;
    clockwise.moveTo({0, 0});
    clockwise.lineTo({0, 1});
    clockwise.lineTo({1, 1});
    clockwise.lineTo({1, 0});
    clockwise.close();
    // The clockwise list is reversed as a whole, so what was the last point, (1, 0), now comes
    // first.
    EXPECT_EQ(cg::vertices(clockwise), (Polygon{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));

    // A last point just beyond the closing distance stays.
    Path open;
    open.moveTo({0, 0});
    open.lineTo({1, 0});
    open.lineTo({0.002, 0});
    EXPECT_EQ(cg::vertices(open).size(), 3u);
}

TEST(ContactGeometryTest, VerticesSamplesCurvesOnlyAfterAPoint)
{
    using Kind = PathElement::Kind;
    // The two leading curves have no current point to start from and add nothing. After the move,
    // the quadratic adds 12 samples to the starting point, 13 in all. Its control point lies below
    // the chord, so the points already run counter-clockwise and keep their order.
    const std::vector<PathElement> leadingCurve{
        {Kind::quad, {Point{1, 1}, Point{2, 0}}},
        {Kind::cubic, {Point{3, 1}, Point{4, 1}, Point{5, 0}}},
        {Kind::move, {Point{0, 0}}},
        {Kind::quad, {Point{1, -2}, Point{2, 0}}},
    };
    const Polygon points = cg::vertices(leadingCurve);
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(points[0], (Point{0, 0}));
    // t = 6/12 of the quadratic: 0.25·p0 + 0.5·c + 0.25·e.
    EXPECT_DOUBLE_EQ(points[6].x, 1);
    // With the control point at y = -2 and both ends at 0, the middle sample is 0.5 · -2 = -1.
    EXPECT_DOUBLE_EQ(points[6].y, -1);
    EXPECT_EQ(points[12], (Point{2, 0}));
}

TEST(ContactGeometryTest, VerticesFlattensShapeBuilders)
{
    const Polygon ellipse = cg::vertices(Path::ellipse(Rect{-10, -5, 20, 10}));
    // Start point plus four curves of 12 samples makes 49; the last sample lands on the start and
    // is dropped. Index 12 is thus a quarter turn from the first point.
    ASSERT_EQ(ellipse.size(), 48u);
    EXPECT_EQ(ellipse[0], (Point{10, 0}));
    EXPECT_NEAR(ellipse[12].x, 0, 1e-12);
    EXPECT_NEAR(ellipse[12].y, 5, 1e-12);
    EXPECT_GT(cg::area(ellipse), 0);

    // Start, then per side a line end and 12 corner steps; the last corner lands on the start.
    const Polygon rounded = cg::vertices(Path::roundedRect(Rect{0, 0, 20, 10}, 3));
    // 1 + 4 · (1 + 12) = 53 points, less the one that falls on the start. Index 1 ends the first
    // side and indices 2 to 13 are its corner, so index 13 begins the next side.
    ASSERT_EQ(rounded.size(), 52u);
    EXPECT_EQ(rounded[0], (Point{3, 0}));
    EXPECT_EQ(rounded[1], (Point{17, 0}));
    EXPECT_NEAR(rounded[13].x, 20, 1e-12);
    EXPECT_NEAR(rounded[13].y, 3, 1e-12);
    EXPECT_GT(cg::area(rounded), 0);
}

TEST(ContactGeometryTest, PathRoundTripsAndIsEmptyForNoPoints)
{
    EXPECT_TRUE(cg::path({}).isEmpty());
    const Polygon hexagon = cg::circle({2, 3}, 5, 6);
    const Path built = cg::path(hexagon);
    EXPECT_EQ(built.elements().back().kind, PathElement::Kind::close);
    // One move, five lines and a close: the sixth side comes from closing, not from a line back to
    // the first point.
    EXPECT_EQ(built.elements().size(), 7u);
    EXPECT_EQ(cg::vertices(built), hexagon);
}

TEST(ContactGeometryTest, CircleStartsOnXAxisCounterClockwise)
{
    const Polygon four = cg::circle({1, 2}, 3, 4);
    const Polygon expected{{4, 2}, {1, 5}, {-2, 2}, {1, -1}};
    ASSERT_EQ(four.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(four[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(four[i].y, expected[i].y, 1e-12);
    }
    // A count of zero or below gives an empty polygon, not an error.
    EXPECT_TRUE(cg::circle({0, 0}, 1, 0).empty());
    EXPECT_TRUE(cg::circle({0, 0}, 1, -3).empty());
}

TEST(ContactGeometryTest, ContainsAllowsEdgesAndSlack)
{
    struct Case {
        Point point;
        bool inside;
    };
    // Being 0.0005 outside an edge still counts as inside, 0.01 does not. The slack absorbs
    // rounding for points that lie on an edge.
    const Case cases[] = {
        {{0, 0}, true},     {{0.5, 0}, true},     {{0.5, -0.0005}, true}, {{0.5, -0.01}, false},
        {{0.5, 0.5}, true}, {{1.01, 0.5}, false}, {{2, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cg::contains(c.point, unit), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Fewer than three points contain nothing, not even one of their own vertices.
    EXPECT_FALSE(cg::contains({0, 0}, Polygon{{0, 0}, {1, 0}}));
}

TEST(ContactGeometryTest, IntersectionClipsInSubjectOrder)
{
    // The subject's edges lie exactly on the clip lines here; points on a line are kept, so
    // nothing is lost.
    const Polygon same = cg::intersection(unit, unit);
    EXPECT_DOUBLE_EQ(cg::area(same), 1);
    for (Point p : same)
        EXPECT_TRUE(cg::contains(p, unit));

    EXPECT_TRUE(cg::intersection(unit, square(2, 2, 3, 3)).empty());
    // A clip polygon without points has no edge to cut with, so the subject comes back unchanged.
    EXPECT_EQ(cg::intersection(unit, {}), unit);

    // Clipping by the right half: the first clip edge (bottom) keeps everything, the second (the
    // cut at x = 0.5) walks from the last point, so the crossing on the bottom edge leads.
    const Polygon half = cg::intersection(unit, square(0.5, -1, 2, 2));
    EXPECT_EQ(half, (Polygon{{0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}}));

    // Clockwise subjects stay clockwise.
    const Polygon clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_LT(cg::area(cg::intersection(clockwise, square(0.5, -1, 2, 2))), 0);
}

TEST(ContactGeometryTest, LargePolygonsClipLikeSmallOnes)
{
    const Polygon fine = cg::circle({0, 0}, 10, 400);
    // Exact equality holds because a clip that cuts nothing passes the points through without
    // recomputing them.
    EXPECT_EQ(cg::intersection(fine, square(-20, -20, 20, 20)), fine);
    const Polygon half = cg::intersection(fine, square(0, -20, 20, 20));
    EXPECT_NEAR(cg::area(half), cg::area(fine) / 2, 1e-9);
    const PolygonList rest = cg::subtract(fine, square(-20, -20, 0, 20));
    ASSERT_EQ(rest.size(), 1u);
    // Cutting away the left side and keeping the right side both clip along x = 0, so they must
    // agree point for point and not just in area.
    EXPECT_EQ(rest[0], half);
}

TEST(ContactGeometryTest, SubtractPeelsConvexPiecesInCutterOrder)
{
    EXPECT_TRUE(cg::subtract(unit, square(-1, -1, 2, 2)).empty());
    // A cutter without points yields no pieces at all, not the whole subject. This differs from
    // intersection, where an empty clip polygon leaves the subject as it is.
    EXPECT_TRUE(cg::subtract(unit, {}).empty());
    // When the cutter lies clear of the subject, the subject survives whole as a single piece.
    EXPECT_EQ(cg::subtract(unit, square(2, 0, 3, 1)), (PolygonList{unit}));

    // A cutter over the middle leaves the left and right strips, right first (the cutter's second
    // edge faces +x), each piece clipped from the remainder of the edges before it.
    const PolygonList strips = cg::subtract(unit, square(0.25, -1, 0.75, 2));
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_DOUBLE_EQ(cg::area(strips[0]), 0.25);
    // The first strip spans x from 0.75 to 1 at full height, which gives the area of 0.25 above.
    EXPECT_GE(strips[0][0].x, 0.75);
    EXPECT_DOUBLE_EQ(cg::area(strips[1]), 0.25);
    EXPECT_LE(strips[1][0].x, 0.25);
}

TEST(ContactGeometryTest, SubtractPiecesCoverTheDifferenceWithoutSlivers)
{
    // The fixed seed repeats the same trials on each run with the same standard library, so a
    // failing trial number can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> offset(-1.5, 1.5);
    std::uniform_real_distribution<double> radius(0.3, 1.2);
    std::uniform_int_distribution<int> sides(3, 12);
    for (int trial = 0; trial < 200; ++trial) {
        const Polygon subject = cg::circle({0, 0}, 1, sides(random));
        const Polygon cutter = cg::circle({offset(random), offset(random)}, radius(random), sides(random));
        const PolygonList pieces = cg::subtract(subject, cutter);
        double covered = 0;
        for (const Polygon& piece : pieces) {
            // Pieces at or below the minimum area must not be handed out, since a sliver would
            // become a target of its own.
            EXPECT_GT(std::abs(cg::area(piece)), cg::minimumPieceArea);
            covered += cg::area(piece);
        }
        const double expected = cg::area(subject) - cg::area(cg::intersection(subject, cutter));
        // Area of the pieces plus area of the intersection has to make up the subject. Slivers
        // left out are missing from the sum, so the tolerance grows with the number of pieces on
        // top of plain rounding.
        EXPECT_NEAR(covered, expected, 1e-9 + pieces.size() * cg::minimumPieceArea) << "trial " << trial;
    }
}

TEST(ContactGeometryTest, SeparationFindsTheShallowestAxisFromBTowardsA)
{
    // The second square covers x from 0.75 to 1.75: the overlap is 0.25 along x and 1 along y, so
    // x is the shallowest axis. The normal points from the second polygon to the first, which is
    // towards -x.
    const auto overlapping = cg::separation(unit, shifted(unit, 0.75, 0));
    ASSERT_TRUE(overlapping);
    EXPECT_EQ(overlapping->normal, (Vector{-1, 0}));
    EXPECT_DOUBLE_EQ(overlapping->depth, 0.25);

    EXPECT_FALSE(cg::separation(unit, shifted(unit, 1.1, 0)));

    // Squares that share an edge count as in contact with depth 0, while the gap of 0.1 above
    // gives no result.
    const auto touching = cg::separation(unit, shifted(unit, 1, 0));
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->depth, 0);

    // Degenerate edges give no axis; a repeated vertex does not disturb the result.
    const Polygon repeated{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The overlap in y is 1 - 0.9 = 0.1, and the first polygon is the lower one, so the normal
    // points down.
    const auto stacked = cg::separation(repeated, shifted(unit, 0, 0.9));
    ASSERT_TRUE(stacked);
    EXPECT_EQ(stacked->normal, (Vector{0, -1}));
    EXPECT_NEAR(stacked->depth, 0.1, 1e-12);

    // Two points make no area, so there is no separation even though the segment crosses the
    // square.
    EXPECT_FALSE(cg::separation(unit, Polygon{{0, 0}, {1, 1}}));
}

TEST(ContactGeometryTest, SeparationIgnoresUnusableInput)
{
    const double nan = std::nan("");
    // NaN coordinates and polygons shrunk to one point end in no result, so a caller does not
    // receive a NaN normal or depth.
    EXPECT_FALSE(cg::separation(Polygon{{nan, 0}, {1, 0}, {0, 1}}, unit));
    EXPECT_FALSE(cg::separation(Polygon{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},
                                Polygon{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}));
}

TEST(ContactGeometryTest, ContactPrefersClippedPointThenContainedVertices)
{
    const Polygon triangle{{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.7}};
    // The triangle lies wholly inside, so clipping returns it unchanged and its first vertex
    // becomes the contact.
    EXPECT_EQ(cg::contact(triangle, unit), triangle[0]);
    EXPECT_FALSE(cg::contact(unit, square(2, 2, 3, 3)));

    // A vertex of A within the containment slack of B, though clipping leaves nothing.
    const Polygon below{{0.5, -0.0005}, {0.4, -1}, {0.6, -1}};
    EXPECT_TRUE(cg::intersection(below, unit).empty());
    EXPECT_EQ(cg::contact(below, unit), below[0]);

    // B clockwise clips A to nothing and contains none of A's corners; B's vertices inside A decide.
    const Polygon clockwiseTriangle{{0.5, 0.7}, {0.8, 0.2}, {0.2, 0.2}};
    EXPECT_EQ(cg::contact(unit, clockwiseTriangle), clockwiseTriangle[0]);
}

} // namespace
} // namespace clanktide

namespace clanktide {
namespace {

// Doubles the point at index, which makes one edge of zero length without changing the outline.
// The index must be below the size.
Polygon withPointRepeated(Polygon polygon, std::size_t index)
{
    polygon.insert(polygon.begin() + std::ptrdiff_t(index), polygon[index]);
    return polygon;
}

TEST(ContactGeometryTest, SubtractionSkipsCutterEdgesOfARepeatedPoint)
{
    const Polygon hexagon = cg::circle({0, 0}, 5, 6);
    const Polygon twelve = cg::circle({0.5, 0.2}, 3, 12);
    const Polygon across = cg::circle({4, 1}, 3, 12);
    struct Case {
        const char* name;
        Polygon cutter;
        PolygonList expected;
    };
    // In the first four cases the expected pieces come from the same cutter without the repeat, so
    // a zero-length edge must neither add, drop nor reorder a piece. The last cutter has only such
    // edges, so nothing is cut and the hexagon stays whole.
    const Case cases[] = {
        {"inside, first point repeated", withPointRepeated(twelve, 0), cg::subtract(hexagon, twelve)},
        {"inside, a middle point repeated", withPointRepeated(twelve, 5), cg::subtract(hexagon, twelve)},
        {"inside, last point closing onto the first",
         [&] {
             // Repeats the first point at the end, so the zero-length edge is the one that wraps
             // round from last to first.
             Polygon closed = twelve;
             closed.push_back(twelve.front());
             return closed;
         }(),
         cg::subtract(hexagon, twelve)},
        {"across an edge, a point repeated", withPointRepeated(across, 3), cg::subtract(hexagon, across)},
        {"one point over and over", Polygon(4, Point{1, 1}), PolygonList{hexagon}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PolygonList pieces = cg::subtract(hexagon, c.cutter);
        EXPECT_EQ(pieces, c.expected);
        double kept = 0;
        for (const Polygon& piece : pieces)
            kept += cg::area(piece);
        // What the pieces leave is what the cutter covers (a cutter without area covers nothing).
        const double cut = cg::area(c.cutter) > 0 ? cg::area(cg::intersection(hexagon, c.cutter)) : 0;
        // An edge of the cutter peels off at most one piece and so loses at most one sliver; the
        // tolerance allows one minimum piece area for each.
        EXPECT_NEAR(kept + cut, cg::area(hexagon), double(c.cutter.size()) * cg::minimumPieceArea);
    }
}

// Every cutter the game subtracts today is free of repeated points, so skipping them changes none
// of its results.
TEST(ContactGeometryTest, ShippedCuttersHaveNoEdgeTheSubtractionSkips)
{
    // Measures every edge, including the one from the last point back to the first. Without any
    // edges it stays at infinity, so an empty list passes the checks below.
    auto shortestEdge = [](const PolygonList& polygons) {
        double shortest = INFINITY;
        for (const Polygon& p : polygons)
            for (std::size_t i = 0; i < p.size(); ++i) {
                const Vector e = p[(i + 1) % p.size()] - p[i];
                shortest = std::min(shortest, std::sqrt(e.dx * e.dx + e.dy * e.dy));
            }
        return shortest;
    };
    for (const BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(kind.rawValue());
        EXPECT_GE(shortestEdge(BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion)),
                  cg::degenerateEdgeLength);
        EXPECT_GE(shortestEdge(BotMaterial::hulls(kind, BotMaterial::HullSet::body)),
                  cg::degenerateEdgeLength);
        // Not every machine need have these hulls, so they are measured only when present.
        if (const auto& occlusion = BotDamageGeometry::of(kind).healthyOcclusionHulls()) {
            EXPECT_GE(shortestEdge(*occlusion), cg::degenerateEdgeLength);
        }
    }
}

} // namespace
} // namespace clanktide
