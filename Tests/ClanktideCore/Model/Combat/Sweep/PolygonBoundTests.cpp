/*
 * Checks the circles used to dismiss polygon pairs before an exact contact test. A bound has a
 * radius around the vertices and a reach around the points the containment test accepts, which is
 * at least as large. The tests sample accepted points, merge several bounds into one and slide
 * shapes past each other. The rule behind them is one-sided: a bound may let a distant pair
 * through, but must not rule out a pair that touches. Where no useful circle exists, the reach is
 * infinite and nothing is dismissed.
 */
#include "ClanktideCore/Model/Combat/Sweep/Placement.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Combat/WeaponHitReferenceSupport.hpp"
#include "SweepSamplesSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using namespace clanktide::sweep;
using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Points the containment test accepts: a grid over the bound's circle and, from a point inside, the
// edge of the accepted region along many rays (it is convex, so halving finds it).
std::vector<Point> acceptedPoints(const Polygon& placed, const PolygonBound& bound)
{
    std::vector<Point> accepted;
    // The margin of 2 carries the grid past the circle, so accepted points lying outside it would
    // be found.
    const double half = bound.radius + 2;
    for (int i = 0; i <= 80; ++i)
        for (int k = 0; k <= 80; ++k) {
            // Index 0 gives one side, 40 the centre and 80 the other side.
            const Point p{bound.center.x - half + 2 * half * i / 80,
                          bound.center.y - half + 2 * half * k / 80};
            if (ContactGeometry::contains(p, placed)) accepted.push_back(p);
        }
    // The mean of the vertices, which lies within a convex polygon.
    Point inside{0, 0};
    for (Point p : placed)
        inside = inside + Vector{p.x / placed.size(), p.y / placed.size()};
    // The halving below needs an accepted starting point; without one, the grid points have to do.
    if (!ContactGeometry::contains(inside, placed)) return accepted;
    for (int ray = 0; ray < 720; ++ray) {
        // Steps of pi / 360 are half a degree, so 720 rays make a full turn.
        const Vector out{std::cos(ray * std::numbers::pi / 360), std::sin(ray * std::numbers::pi / 360)};
        double lo = 0, hi = 10 * (bound.radius + 1);
        // Keeps lo accepted throughout and pulls hi inward. With a radius of 20 the span starts at
        // 210, and sixty halvings bring it under 1e-15.
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (ContactGeometry::contains(inside + out * mid, placed) ? lo : hi) = mid;
        }
        // Uses lo rather than the midpoint because lo is known to be accepted, so the bound is not
        // blamed for a point just outside the region.
        accepted.push_back(inside + out * lo);
    }
    return accepted;
}

} // namespace

TEST(PolygonBound, EnclosesEveryVertexAndEveryAcceptedPoint)
{
    // Measured in the polygon's own frame for the smallest scale it is placed at, then placed.
    for (const double scale : {1.5, 0.25}) {
        const WeaponPose pose{BotKind::compass, {3, -2}, 0.7, 0, true, scale};
        const Placement placement(pose);
        for (const samples::Named& sample : samples::polygons()) {
            SCOPED_TRACE(sample.name + " at scale " + std::to_string(scale));
            const PolygonBound local = PolygonBound::of(sample.polygon, PolygonBound::slackFor(scale));
            for (Point p : sample.polygon)
                EXPECT_LE(distance(p, local.center), local.radius * (1 + 1e-15));
            // An infinite reach would pass every check below without proving anything.
            ASSERT_TRUE(std::isfinite(local.reach));
            EXPECT_GE(local.reach, local.radius);

            Polygon placed;
            placement(sample.polygon, placed);
            const PolygonBound bound = placement(local);
            const double rounding = 1e-9 * (1 + std::abs(bound.center.x) + std::abs(bound.center.y));
            for (Point p : placed)
                EXPECT_LE(distance(p, bound.center), bound.radius + rounding);
            for (Point p : acceptedPoints(placed, bound))
                EXPECT_LE(distance(p, bound.center), bound.reach + rounding) << p.x << ", " << p.y;
            // Measured in the arena, as the sweep does for material it has placed.
            const PolygonBound arena = PolygonBound::of(placed, -ContactGeometry::containmentSlack);
            // No rounding allowance here: this bound was measured from the placed vertices
            // themselves, so no transform lies between the two.
            for (Point p : acceptedPoints(placed, arena))
                EXPECT_LE(distance(p, arena.center), arena.reach) << p.x << ", " << p.y;
        }
    }
}

TEST(PolygonBound, WithoutAreaOrScaleItReachesEverywhere)
{
    struct Row {
        const char* name;
        Polygon polygon;
        double slack;
    };
    const Polygon square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The first four rows have no area and the last three have a scale that gives no usable slack.
    // Both kinds must end in an infinite reach.
    const std::vector<Row> rows{
        {"empty", {}, 0.001},
        {"one point", {{2, 3}}, 0.001},
        {"two points", {{0, 0}, {4, 0}}, 0.001},
        {"collinear", {{0, 0}, {2, 0}, {4, 0}}, 0.001},
        {"scale zero", square, PolygonBound::slackFor(0)},
        {"scale negative", square, PolygonBound::slackFor(-1)},
        {"scale not a number", square, PolygonBound::slackFor(std::nan(""))},
    };
    // A small triangle over a million units away, which any finite bound near the origin would
    // rule out.
    const PolygonBound far = PolygonBound::of(Polygon{{1e6, 1e6}, {1e6 + 1, 1e6}, {1e6, 1e6 + 1}}, 0.001);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PolygonBound bound = PolygonBound::of(row.polygon, row.slack);
        EXPECT_EQ(bound.reach, inf);
        EXPECT_TRUE(mayTouch(bound, far));
        EXPECT_TRUE(mayTouch(far, bound));
    }
    EXPECT_EQ(PolygonBound::slackFor(2), 0.001 / 4);
}

TEST(PolygonBound, OneCircleAroundSeveral)
{
    std::vector<PolygonBound> bounds;
    for (const samples::Named& sample : samples::polygons())
        bounds.push_back(PolygonBound::of(sample.polygon, 0.001));
    const PolygonBound all = PolygonBound::around(bounds);
    for (const PolygonBound& b : bounds) {
        // A circle lies inside another when the distance between centres plus its own radius is at
        // most the outer radius. The reach follows the same rule.
        EXPECT_LE(distance(b.center, all.center) + b.radius, all.radius * (1 + 1e-15));
        EXPECT_LE(distance(b.center, all.center) + b.reach, all.reach * (1 + 1e-15));
    }
    // Nothing to enclose gives a zero radius but still an infinite reach, so an empty set is not
    // used to dismiss a pair.
    const PolygonBound none = PolygonBound::around({});
    EXPECT_EQ(none.radius, 0);
    EXPECT_EQ(none.reach, inf);
}

TEST(PolygonBound, RulesOutOnlyPairsThatCannotTouch)
{
    // Each sample slid past a machine target from far off to overlapping: whenever the two touch the
    // bounds must allow it, the gap never exceeds the true distance, and far apart they rule it out.
    const std::vector<samples::Named> all = samples::polygons();
    const Polygon& fixed = all.front().polygon;
    const PolygonBound fixedBound = PolygonBound::of(fixed, -ContactGeometry::containmentSlack);
    for (const samples::Named& sample : all) {
        SCOPED_TRACE(sample.name);
        const PolygonBound local = PolygonBound::of(sample.polygon, PolygonBound::slackFor(1));
        int touching = 0, ruledOut = 0;
        for (int step = 0; step <= 400; ++step) {
            // The vector (0.6, 0.8) has length 1, so each step moves the sample by a hundredth of
            // the summed radii. With radii 10 and 5 that is 0.15: the centres start 30 apart,
            // coincide at step 200 and end 30 apart on the other side.
            const Point origin = fixedBound.center + Vector{-local.center.x, -local.center.y} +
                                 Vector{0.6, 0.8} * ((step - 200) * (fixedBound.radius + local.radius) / 100);
            // Heading 0 and scale 1 make this a pure shift, which lets the origin above be worked
            // out from the local centre.
            const WeaponPose pose{BotKind::compass, origin, 0, 0, true, 1};
            const Placement placement(pose);
            Polygon placed;
            placement(sample.polygon, placed);
            const PolygonBound bound = placement(local);
            const bool touch = ContactGeometry::contact(placed, fixed).has_value();
            touching += touch;
            ruledOut += !mayTouch(bound, fixedBound);
            if (touch) {
                EXPECT_TRUE(mayTouch(bound, fixedBound)) << "step " << step;
                EXPECT_TRUE(mayTouch(fixedBound, bound)) << "step " << step;
            } else {
                // The gap has to be a lower bound on the true distance, or a search that skips
                // pairs by it could miss the nearest one.
                EXPECT_LE(gapBetween(bound, fixedBound), reference::boundaryDistance(placed, fixed))
                    << "step " << step;
            }
        }
        EXPECT_GT(touching, 0);
        // The circles of the vertices are apart for about 200 of the 401 steps. The lower
        // threshold leaves room for the reach, which extends further than the radius.
        EXPECT_GT(ruledOut, 150);
    }
}
