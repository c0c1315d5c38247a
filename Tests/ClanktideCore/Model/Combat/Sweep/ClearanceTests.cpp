/*
 * Checks the distance search between a moving weapon and a placed defender against plain loops
 * over every pair. It works upward from point to segment, through indexed vertex-to-edge search,
 * to the clearance between whole sets of shapes. Both searches take a best value so far and return
 * the smaller of it and what they find. Shapes are placed and then measured before a clearance is
 * asked for, and the defender gets its outline before its pose. Results are compared exactly in
 * nearly all checks, so a shortcut may skip work but not alter the answer.
 */
#include "ClanktideCore/Model/Combat/Sweep/Clearance.hpp"
#include "ClanktideCore/Model/Combat/Sweep/EdgeIndex.hpp"
#include "ClanktideCore/Model/Combat/WeaponHitReferenceSupport.hpp"
#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"
#include "SweepSamplesSupport.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace clanktide;
using namespace clanktide::sweep;
using platform::geometry::Point;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Serves as ground truth by measuring each pair with no culling. It returns DBL_MAX when either
// list is empty, the same value the clearance gives back in that case.
double bruteClearance(const PolygonList& mine, const PolygonList& theirs)
{
    double best = DBL_MAX;
    for (const Polygon& a : mine)
        for (const Polygon& b : theirs)
            best = std::min(best, reference::boundaryDistance(a, b));
    return best;
}

} // namespace

TEST(Clearance, SegmentDistances)
{
    struct Row {
        const char* name;
        Point q, a, b;
        double squared;
    };
    // The inputs give whole-number squares, so exact comparison is fair. In the slanted row the
    // point (0, 2) projects halfway along the segment to (1, 1), and 1 + 1 = 2. The zero length
    // row has no direction to project on and must fall back to the distance to its one point, 9 +
    // 16 = 25.
    const std::vector<Row> rows{
        {"above the middle", {2, 3}, {0, 0}, {4, 0}, 9}, {"before the start", {-3, 4}, {0, 0}, {4, 0}, 25},
        {"past the end", {7, -4}, {0, 0}, {4, 0}, 25},   {"on the segment", {1, 0}, {0, 0}, {4, 0}, 0},
        {"at an end", {4, 0}, {0, 0}, {4, 0}, 0},        {"zero length", {3, 4}, {0, 0}, {0, 0}, 25},
        {"slanted", {0, 2}, {0, 0}, {2, 2}, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(squaredSegmentDistance(row.q, row.a, row.b), row.squared) << row.name;
        EXPECT_EQ(std::sqrt(squaredSegmentDistance(row.q, row.a, row.b)),
                  reference::segmentDistance(row.q, row.a, row.b))
            << row.name;
    }
}

TEST(Clearance, EdgeIndexesFindTheBruteForceMinimum)
{
    // Convex outlines of 3 to 60 points (many runs of edges) at random places around each other.
    SplitMix64 random{7};
    const auto unit = [&] { return random.nextUnit(); };
    for (int trial = 0; trial < 300; ++trial) {
        const auto outline = [&] {
            const Point center{unit() * 60 - 30, unit() * 60 - 30};
            return ContactGeometry::circle(center, 1 + unit() * 20, 3 + int(unit() * 58));
        };
        const Polygon from = outline(), to = outline();
        EdgeIndex fromIndex, toIndex;
        fromIndex.build(from);
        toIndex.build(to);
        // Measures one way only, from the corners of one outline to the edges of the other, as the
        // function under test does. The modulo brings in the closing edge from the last corner to
        // the first.
        double truth = inf;
        for (Point q : from)
            for (std::size_t i = 0; i < to.size(); ++i)
                truth = std::min(truth, squaredSegmentDistance(q, to[i], to[(i + 1) % to.size()]));
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_EQ(squaredVertexEdgeDistance(from, fromIndex, to, toIndex, inf), truth);
        // The limit is a squared distance too. With a truth of 16, limits of infinity and 33 both
        // give 16, while a limit of 8 is already better and comes back as 8. The added 1 keeps
        // this limit above the truth even when that is zero.
        EXPECT_EQ(squaredVertexEdgeDistance(from, fromIndex, to, toIndex, truth * 2 + 1), truth);
        EXPECT_EQ(squaredVertexEdgeDistance(from, fromIndex, to, toIndex, truth / 2), truth / 2);
    }
}

TEST(Clearance, IsTheSmallestBoundaryDistanceAtEverySample)
{
    // A weapon closing on a defender's targets, turning as it comes, until it is well inside: one
    // clearance kept over the whole approach (its nearest pair carried over) and a fresh one each
    // time both give the distance of every pair measured.
    struct Row {
        BotKind attacker, defender;
        double phase;
    };
    const std::vector<Row> rows{
        {BotKind::triarch, BotKind::kilnjaw, 2.0},
        {BotKind::razorwake, BotKind::compass, 10.0},
        {BotKind::keel, BotKind::sawbridge, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.attacker.rawValue()) + " on " + std::string(row.defender.rawValue()));
        const std::vector<DamageMaterial> targets =
            ComponentMaterial::targets(CombatantSystemsState(row.defender));
        const PolygonList weapon = BotMaterial::weapon(row.attacker, row.phase);
        const WeaponPose defenderPose{row.defender, {0, 0}, 3.0, 0, false, 1.5};
        PlacedDefender defender;
        // The slack is made for the same scale, 1.5, that the defender's pose carries.
        defender.setOutline(targets, PolygonBound::slackFor(1.5));
        defender.moveTo(defenderPose);
        const PolygonList placedTargets = defender.placeAll();
        // Declared outside the loop on purpose: moving it inside would leave the carried-over pair
        // untested.
        Clearance kept;
        Turning turning;
        double nearest = DBL_MAX, farthest = 0;
        for (int step = 0; step <= 60; ++step) {
            // The weapon travels from (-15, -240) to (15, 0) while its heading goes from 0 to 1.2.
            const WeaponPose pose{
                row.attacker, {0.5 * step - 15, -240 + 4.0 * step}, 0.02 * step, row.phase, true, 1.5};
            PlacedShapes shapes;
            shapes.placePolygons(weapon, pose, turning);
            shapes.measure();
            const double truth = bruteClearance(shapes.polygons, placedTargets);
            Clearance fresh;
            EXPECT_EQ(kept.between(shapes, defender, DBL_MAX), truth) << "step " << step;
            EXPECT_EQ(fresh.between(shapes, defender, DBL_MAX), truth) << "step " << step;
            nearest = std::min(nearest, truth);
            farthest = std::max(farthest, truth);
        }
        // Guards the test itself: the approach must include both near and far distances, or the
        // comparisons above would prove little.
        EXPECT_LT(nearest, 1);
        EXPECT_GT(farthest, 50);
    }
}

TEST(Clearance, WhatItGivesBackWithNothingToMeasure)
{
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::compass));
    PlacedDefender defender;
    defender.setOutline(targets, PolygonBound::slackFor(1));
    defender.moveTo({BotKind::compass, {0, 0}, 0, 0, false, 1});
    PlacedShapes shapes;
    Turning turning;
    Clearance clearance;
    // No shapes have been placed yet, so the starting best comes back unchanged.
    EXPECT_EQ(clearance.between(shapes, defender, DBL_MAX), DBL_MAX);

    shapes.placePolygons({{{200, 0}, {204, 0}, {204, 4}, {200, 4}}},
                         {BotKind::compass, {0, 0}, 0, 0, true, 1}, turning);
    shapes.measure();
    EXPECT_EQ(clearance.between(shapes, defender, 0), 0);
    // A best already below the clearance stands.
    EXPECT_DOUBLE_EQ(clearance.between(shapes, defender, 5), 5);
    EXPECT_GT(clearance.between(shapes, defender, DBL_MAX), 100);

    PlacedDefender empty;
    empty.setOutline(PolygonList{}, 1);
    empty.moveTo({BotKind::compass, {0, 0}, 0, 0, false, 1});
    // The same clearance has just measured a real defender, so a pair remembered from it must not
    // be used on an empty outline.
    EXPECT_EQ(clearance.between(shapes, empty, DBL_MAX), DBL_MAX);
}
