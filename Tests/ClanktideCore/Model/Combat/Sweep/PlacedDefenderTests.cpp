/*
 * Checks that a defender's placed polygons, bounds and edge indexes match ones computed afresh,
 * whatever was asked of it before. The usual order is an outline with its slack, then a pose, then
 * reads of single polygons or of all at once. The tests vary which polygons are read between moves
 * and swap outlines at an unchanged pose, since those are the cases where old results could
 * linger. The last test compares contact answers with the direct contact test.
 */
#include "ClanktideCore/Model/Combat/Sweep/PlacedDefender.hpp"
#include "SweepSamplesSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;
using namespace clanktide::sweep;
using platform::geometry::Point;

namespace {

// The default scale matches the slackFor(1.5) used for most outlines here.
WeaponPose at(Point origin, double heading, double scale = 1.5)
{
    return {BotKind::compass, origin, heading, 0, false, scale};
}

// Keeps the order of the targets, so index j means the same polygon here and in the defender.
PolygonList polygonsOf(const std::vector<DamageMaterial>& targets)
{
    PolygonList polygons;
    for (const DamageMaterial& target : targets)
        polygons.push_back(target.polygon);
    return polygons;
}

// Builds the expected polygon, bound and index from the local outline without using the defender's
// own results. It reads only polygon j from the defender, leaving the others unasked at this pose;
// the staleness test depends on that, so a placeAll here would defeat it.
void expectPlaced(PlacedDefender& defender, const PolygonList& local, double slack, const WeaponPose& pose,
                  std::size_t j)
{
    SCOPED_TRACE("polygon " + std::to_string(j));
    const PolygonList world = BotMaterial::world(local, pose);
    EXPECT_EQ(defender[j], world[j]);
    const PolygonBound bound = Placement(pose)(PolygonBound::of(local[j], slack));
    EXPECT_EQ(defender.bound(j).center, bound.center);
    EXPECT_EQ(defender.bound(j).reach, bound.reach);
    EdgeIndex index;
    index.build(world[j]);
    EXPECT_EQ(defender.index(j).all.minX, index.all.minX);
    EXPECT_EQ(defender.index(j).all.maxY, index.all.maxY);
}

} // namespace

TEST(PlacedDefender, NothingStaleSurvivesAMove)
{
    // Polygons asked at one pose and not the next must come back placed for the pose asked at.
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::compass));
    const PolygonList local = polygonsOf(targets);
    // The asks below use indexes 0 to 2.
    ASSERT_GE(local.size(), 3u);
    const double slack = PolygonBound::slackFor(1.5);
    // The poses differ as little as possible: b is a shifted by one unit, and c is b with the
    // heading moved to the next double. A pose comparison with a tolerance would treat b and c as
    // one.
    const WeaponPose a = at({100, 50}, 0.3), b = at({101, 50}, 0.3),
                     c = at({101, 50}, std::nextafter(0.3, 1.0));
    struct Ask {
        WeaponPose pose;
        std::vector<std::size_t> polygons;
    };
    // Returning to a asks for polygon 1, last read at b, beside polygon 0, last read at a. The
    // final ask leaves out polygon 1, so placeAll afterwards must bring it from c to b.
    const std::vector<Ask> asks{{a, {0}}, {b, {1}}, {a, {0, 1}}, {a, {2}}, {c, {0, 1, 2}}, {b, {2, 0}}};
    std::vector<PolygonBound> localBounds;
    PolygonBound::ofEach(local, slack, localBounds);
    const PolygonBound localAll = PolygonBound::around(localBounds);
    PlacedDefender defender;
    defender.setOutline(targets, slack);
    for (const Ask& ask : asks) {
        defender.moveTo(ask.pose);
        EXPECT_EQ(defender.pose(), ask.pose);
        EXPECT_EQ(defender.all().center, Placement(ask.pose)(localAll).center);
        for (std::size_t j : ask.polygons)
            expectPlaced(defender, local, slack, ask.pose, j);
    }
    EXPECT_EQ(defender.placeAll(), BotMaterial::world(local, b));
}

TEST(PlacedDefender, ANewOutlineReplacesTheOld)
{
    // Another machine, another slack, or one target moved, each at the very same pose.
    const std::vector<DamageMaterial> fresh =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::compass));
    const PolygonList& hulls = BotMaterial::hulls(BotKind::rivet, BotMaterial::HullSet::body);
    const WeaponPose pose = at({-20, 7}, 2.0);
    PlacedDefender defender;
    defender.setOutline(fresh, PolygonBound::slackFor(1.5));
    defender.moveTo(pose);
    // Places everything at this pose first, so that results of the old outline exist when the next
    // one arrives.
    defender.placeAll();

    defender.setOutline(hulls, PolygonBound::slackFor(1.5));
    defender.moveTo(pose);
    ASSERT_EQ(defender.size(), hulls.size());
    for (std::size_t j = 0; j < hulls.size(); ++j)
        expectPlaced(defender, hulls, PolygonBound::slackFor(1.5), pose, j);

    // Only the slack changes here. The polygons stay equal, so it is the reach check in
    // expectPlaced that would notice an old bound.
    defender.setOutline(hulls, PolygonBound::slackFor(0.5));
    defender.moveTo(pose);
    for (std::size_t j = 0; j < hulls.size(); ++j)
        expectPlaced(defender, hulls, PolygonBound::slackFor(0.5), pose, j);

    defender.setOutline(fresh, PolygonBound::slackFor(1.5));
    PolygonList changed = polygonsOf(fresh);
    std::vector<DamageMaterial> moved = fresh;
    for (Point& p : moved[1].polygon)
        p.x += 3;
    changed[1] = moved[1].polygon;
    // Follows the unmoved outline directly, with the same count and slack and one polygon shifted
    // by 3. Comparing sizes alone would miss the change.
    defender.setOutline(moved, PolygonBound::slackFor(1.5));
    defender.moveTo(pose);
    EXPECT_EQ(defender.placeAll(), BotMaterial::world(changed, pose));
}

TEST(PlacedDefender, ContactSkipsOnlyPairsTooFarApart)
{
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::compass));
    const WeaponPose pose = at({0, 0}, 0.4);
    PlacedDefender defender;
    defender.setOutline(targets, PolygonBound::slackFor(1.5));
    defender.moveTo(pose);
    // A small box slid across the outline: the same answer as testing every pair.
    for (double x = -120; x <= 120; x += 1.5) {
        const Polygon probe{{x, -2}, {x + 4, -2}, {x + 4, 2}, {x, 2}};
        const PolygonBound bound = PolygonBound::of(probe, -ContactGeometry::containmentSlack);
        // Compares the whole contact result, not just whether there is one.
        for (std::size_t j = 0; j < defender.size(); ++j)
            EXPECT_EQ(defender.contact(probe, bound, j), ContactGeometry::contact(probe, defender[j]))
                << "x " << x << " polygon " << j;
    }
}
