/*
 * Checks Path outlines, and the AffineTransform and Rect types used with them, against values that
 * can be worked out by hand. Curved shapes are often checked through flattened(), whose polylines
 * give the point counts, areas and distances, while boundingBox() and contains() are also asked
 * directly. The y axis points up, so counter-clockwise outlines have positive area and arc angles
 * grow the same way.
 */
#include "Platform/Geometry/Path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::geometry;
using Kind = PathElement::Kind;

namespace {

// Shoelace formula: half the sum of the cross products of each edge's ends, positive when the
// points run counter-clockwise. The modulo closes the ring; if the last point already repeats the
// first, that extra edge adds 0. The rectangle {1, 2, 4, 3} gives 12.
double signedArea(const std::vector<Point>& p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

} // namespace

TEST(Path, ShapesStartWhereTheBuilderConventionSaysAndRunCounterClockwise)
{
    struct Case {
        const char* name;
        Path path;
        Point start;
        size_t flattenedPoints; // including the repeated closing point
    };
    // The counts depend on how finely curves are flattened. Four curves of 12 segments give the
    // ellipse 48 + 1 = 49 points, and the four straight sides of the rounded rectangle bring it to
    // 53.
    const Case cases[] = {
        {"rect", Path::rect({1, 2, 4, 3}), {1, 2}, 5},
        {"ellipse", Path::ellipse({-2, -1, 4, 2}), {2, 0}, 49},
        {"rounded rect", Path::roundedRect({-24, -36, 48, 54}, 9), {-15, -36}, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        EXPECT_EQ(c.path.elements().front().kind, Kind::move);
        EXPECT_EQ(c.path.elements().front().points[0], c.start);
        EXPECT_EQ(c.path.elements().back().kind, Kind::close);
        auto flat = c.path.flattened();
        ASSERT_EQ(flat.size(), 1u);
        EXPECT_EQ(flat[0].size(), c.flattenedPoints);
        EXPECT_GT(signedArea(flat[0]), 0);
    }
}

TEST(Path, RoundedRectHasOneCurvePerCornerAndClampsItsRadius)
{
    // The height of 4 leaves each corner a radius of at most 2, so 9 cannot be used as given; the
    // box must still be exactly the rectangle.
    Path p = Path::roundedRect({0, 0, 10, 4}, 9);
    int curves = 0;
    for (const auto& e : p.elements())
        curves += e.kind == Kind::cubic;
    EXPECT_EQ(curves, 4);
    EXPECT_EQ(p.boundingBox(), Rect(0, 0, 10, 4));
    // A zero radius is a plain rectangle.
    EXPECT_EQ(Path::roundedRect({0, 0, 10, 4}, 0), Path::rect({0, 0, 10, 4}));
}

TEST(Path, BoundingBoxFollowsCurvesNotControlPoints)
{
    Path quad;
    quad.moveTo({0, 0});
    // The control point is at y = 2, but the curve peaks at t = 0.5 with 2 * 0.5 * 0.5 * 2 = 1.
    quad.quadTo({1, 2}, {2, 0});
    Rect box = quad.boundingBox();
    EXPECT_DOUBLE_EQ(box.maxY(), 1.0);
    EXPECT_DOUBLE_EQ(box.width(), 2.0);

    Rect circle = Path::circle({3, 4}, 2).boundingBox();
    EXPECT_NEAR(circle.minX(), 1, 1e-12);
    EXPECT_NEAR(circle.maxY(), 6, 1e-12);
    EXPECT_TRUE(Path().boundingBox().isNull());
}

TEST(Path, ArcsSweepTheRequestedWay)
{
    struct Case {
        double start, end;
        bool clockwise;
        Point mid; // a point the arc passes
    };
    const double pi = std::numbers::pi;
    // In the last case the end angle is below the start, so going counter-clockwise the arc runs
    // on to 3π/2 and passes (-1, 0); the short way round would miss that point.
    const Case cases[] = {
        {0, pi / 2, false, {std::cos(pi / 4), std::sin(pi / 4)}},
        {0, pi / 2, true, {0, -1}}, // three quarters the long way round
        {pi / 2, pi, false, {std::cos(3 * pi / 4), std::sin(3 * pi / 4)}},
        {0, -pi / 2, false, {-1, 0}},
    };
    for (const Case& c : cases) {
        Path p;
        p.addArc({0, 0}, 1, c.start, c.end, c.clockwise);
        auto flat = p.flattened(48);
        ASSERT_EQ(flat.size(), 1u);
        EXPECT_NEAR(flat[0].front().x, std::cos(c.start), 1e-12);
        EXPECT_NEAR(flat[0].back().y, std::sin(c.end), 1e-12);
        // Distance from mid to the nearest flattened point. With 48 steps to a quarter turn the
        // points are about 0.033 apart, so one lies within about 0.017 of any spot on the arc,
        // inside the 0.02 limit.
        double best = 1e9;
        for (Point q : flat[0])
            best = std::min(best, std::hypot(q.x - c.mid.x, q.y - c.mid.y));
        EXPECT_LT(best, 0.02) << c.start << " " << c.end << " " << c.clockwise;
    }
}

TEST(Path, HitTestHonoursTheFillRule)
{
    // Two nested squares in the same direction: non-zero fills the hole, even-odd leaves it.
    Path p = Path::rect({0, 0, 10, 10});
    p.addRect({3, 3, 4, 4});
    // Both squares wind round (5, 5) the same way, giving 2: not zero, yet even. Only the outer
    // one winds round (1, 1), giving 1.
    EXPECT_TRUE(p.contains({5, 5}, FillRule::nonZero));
    EXPECT_FALSE(p.contains({5, 5}, FillRule::evenOdd));
    EXPECT_TRUE(p.contains({1, 1}, FillRule::evenOdd));
    EXPECT_FALSE(p.contains({11, 5}));
    // The two points lie 0.976 and 1.018 from the centre, just either side of the circle; a test
    // against the bounding box would accept both.
    EXPECT_TRUE(Path::circle({0, 0}, 1).contains({0.69, 0.69}));
    EXPECT_FALSE(Path::circle({0, 0}, 1).contains({0.72, 0.72}));
}

TEST(Path, TransformMovesEveryPoint)
{
    // The call made last acts on the points first. The quarter turn takes the 2 by 1 rectangle to
    // x from -1 to 0 and y from 0 to 2, then the shift moves x to 9 to 10.
    auto t = AffineTransform::identity().translatedBy(10, 0).rotatedBy(std::numbers::pi / 2);
    Path p = Path::rect({0, 0, 2, 1}).transformed(t);
    Rect box = p.boundingBox();
    EXPECT_NEAR(box.minX(), 9, 1e-12);
    EXPECT_NEAR(box.maxX(), 10, 1e-12);
    EXPECT_NEAR(box.maxY(), 2, 1e-12);
}

TEST(Path, DashingSplitsTheOutlineIntoOnRuns)
{
    Path line;
    line.moveTo({0, 0});
    line.lineTo({10, 0});
    // Four units on, three off: the line is drawn from 0 to 4, skipped to 7, and the next dash,
    // due to end at 11, stops at the line's end, 10.
    const double pattern[] = {4, 3};
    Path dashes = line.dashed(0, pattern);
    auto runs = dashes.flattened();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].front(), (Point{0, 0}));
    EXPECT_EQ(runs[0].back(), (Point{4, 0}));
    EXPECT_EQ(runs[1].front(), (Point{7, 0}));
    EXPECT_EQ(runs[1].back(), (Point{10, 0}));
}

TEST(AffineTransform, ComposesInTheDocumentedOrder)
{
    auto t = AffineTransform::identity().translatedBy(5, 1).rotatedBy(std::numbers::pi / 2).scaledBy(2, 2);
    // Scaled first, then turned, then shifted: (1, 0) becomes (2, 0), then (0, 2), then (5, 3).
    Point p = t.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);
    Point back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
}

TEST(Rect, UnionIntersectionAndInsetHandleNullAndStandardise)
{
    // The negative size makes b the square from 1 to 3 on both axes, which the union and
    // intersection below must recognise.
    Rect a{0, 0, 2, 2}, b{3, 3, -2, -2};
    EXPECT_EQ(a.united(b), Rect(0, 0, 3, 3));
    EXPECT_EQ(Rect::null().united(a), a);
    EXPECT_EQ(a.intersection(b), Rect(1, 1, 1, 1));
    EXPECT_TRUE(a.intersection({5, 5, 1, 1}).isNull());
    // Taking 1.5 off both sides of a width of 2 would leave -1, so the result is null and not a
    // flipped rectangle.
    EXPECT_TRUE(a.insetBy(1.5, 0).isNull());
    EXPECT_EQ(a.insetBy(-1, -1), Rect(-1, -1, 4, 4));
}
