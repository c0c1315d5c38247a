/*
 * Checks the weapon sweep from its parts up to whole steps: active windows, pose interpolation,
 * steps that may not cut, the fraction and ids of the first contact, normals, and the coarse sweep
 * against a circle. Most cases use unturned machines at scale 1 with box targets, so the expected
 * fractions follow from simple distances. The last test runs the catalogue's real materials
 * through both WeaponHit::sweepContact and reference::referenceSweep and demands identical
 * results.
 */
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "WeaponHitReferenceSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Scale 1 and heading 0 make a machine's own coordinates equal to arena coordinates apart from its
// origin, which is what lets the tests below work out contacts by adding numbers.
WeaponPose pose(BotKind kind, Point origin, double spin = 0, bool live = true, double heading = 0)
{
    return {kind, origin, heading, spin, live, 1};
}

// Corners run anticlockwise from the lower left, with y pointing up.
Polygon box(double minX, double minY, double maxX, double maxY)
{
    return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
}

// Derives the component id from the material id, so a contact that mixes up the two fields is
// caught.
DamageMaterial target(std::string id, Polygon polygon) { return {id, id + ".component", std::move(polygon)}; }

// A defender standing still at the arena origin, unturned, so its targets are arena boxes.
const WeaponPose still = pose(BotKind::dropforge, {0, 0});

// Slagbar's bar at a fixed phase reaches x = −58 on its left; sliding 10 to the left over the step,
// it meets a box whose right edge is at −61 at 30 % of the step.
const WeaponPose barFrom = pose(BotKind::slagbar, {0, 0});
const WeaponPose barTo = pose(BotKind::slagbar, {-10, 0});

} // namespace

// The windows of jackknife, mandible and sawbridge include both ends, while dropforge's excludes
// them. A NaN phase is inactive for dropforge, jackknife and razorwake, yet kilnjaw stays active
// with it, as wedge and keel do at infinite phases.
TEST(WeaponHit, ActiveWindowsAtTheirBoundaries)
{
    struct Row {
        BotKind kind;
        double phase;
        bool live;
    };
    const std::vector<Row> rows{
        {BotKind::jackknife, 0.18, true},
        {BotKind::jackknife, 0.66, true},
        {BotKind::jackknife, 0.1799, false},
        {BotKind::jackknife, 0.6601, false},
        {BotKind::mandible, 0.26, true},
        {BotKind::mandible, 0.64, true},
        {BotKind::mandible, 0.2599, false},
        {BotKind::mandible, 0.6401, false},
        {BotKind::sawbridge, 0.16, true},
        {BotKind::sawbridge, 0.84, true},
        {BotKind::sawbridge, 0.1599, false},
        {BotKind::sawbridge, 0.8401, false},
        {BotKind::dropforge, -0.27, false},
        {BotKind::dropforge, 0.45, false},
        {BotKind::dropforge, -0.2699, true},
        {BotKind::dropforge, 0.4499, true},
        {BotKind::dropforge, notANumber, false},
        {BotKind::jackknife, notANumber, false},
        {BotKind::razorwake, notANumber, false},
        {BotKind::razorwake, -1e6, true},
        {BotKind::kilnjaw, notANumber, true},
        {BotKind::wedge, inf, true},
        {BotKind::keel, -inf, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WeaponHit::active(row.kind, row.phase), row.live)
            << row.kind.rawValue() << " " << row.phase;

    // Goes through the whole catalogue, so a newly added stroke weapon fails here until it is
    // listed.
    for (BotKind kind : BotKind::allCases()) {
        const bool strokes = kind == BotKind::dropforge || kind == BotKind::jackknife ||
                             kind == BotKind::mandible || kind == BotKind::sawbridge;
        EXPECT_EQ(WeaponHit::committed(kind), strokes) << kind.rawValue();
    }
}

TEST(WeaponHit, InterpolateTurnsTheShortWay)
{
    // From 3.0 to −3.0 the short way is +0.283 through π, not −6 through zero. Half of it ends at
    // 3.0 + 0.1416 = π.
    const WeaponPose a{BotKind::razorwake, {0, 0}, 3.0, 1, true, 1};
    const WeaponPose b{BotKind::razorwake, {10, -4}, -3.0, 3, true, 2};
    const WeaponPose mid = WeaponHit::interpolate(a, b, 0.5);
    EXPECT_NEAR(mid.heading, std::numbers::pi, 1e-12);
    EXPECT_EQ(mid.origin, (Point{5, -2}));
    EXPECT_EQ(mid.spin, 2);
    EXPECT_EQ(mid.scale, 1.5);
    EXPECT_TRUE(mid.live);
    // The same turn in reverse ends at −π: the result continues from the first heading and is not
    // brought back to a common range.
    EXPECT_NEAR(WeaponHit::interpolate({a.kind, {}, -3.0}, {a.kind, {}, 3.0, 0, true}, 0.5).heading,
                -std::numbers::pi, 1e-12);
    // Many turns apart is the same as the last one, and no heading makes the wrap loop forever.
    EXPECT_NEAR(
        WeaponHit::interpolate({a.kind, {}, 0.0}, {a.kind, {}, 0.5 + 6e3 * std::numbers::pi}, 1).heading, 0.5,
        1e-9);
    // An infinite heading has no direction and yields NaN, whereas a huge finite one must still
    // give a finite result.
    EXPECT_TRUE(std::isnan(WeaponHit::interpolate({a.kind, {}, 0.0}, {a.kind, {}, inf}, 0.5).heading));
    EXPECT_TRUE(std::isfinite(WeaponHit::interpolate({a.kind, {}, 0.0}, {a.kind, {}, 1e300}, 0.5).heading));
    // The end pose decides whether the step can cut.
    EXPECT_FALSE(WeaponHit::interpolate(a, {b.kind, {}, 0, 3, false, 1}, 0.5).live);
}

TEST(WeaponHit, StepsThatCannotCut)
{
    // Each defender sits squarely on the attacker's weapon; only the step rules keep it from a hit.
    const std::vector<DamageMaterial> everywhere{target("all", box(-500, -500, 500, 500))};
    struct Row {
        const char* what;
        WeaponPose from, to;
    };
    // Each row breaks one rule. The mandible phases 0.3 and 0.4 lie inside its window, so there
    // the live flags alone prevent the cut; the jackknife phases 0.7 and 0.9 both lie past its end
    // at 0.66.
    const std::vector<Row> rows{
        {"different machines", pose(BotKind::kilnjaw, {}), pose(BotKind::slagbar, {})},
        {"spinner not live at the end", pose(BotKind::razorwake, {}, 0, true),
         pose(BotKind::razorwake, {}, 1, false)},
        {"stroke going backwards", pose(BotKind::jackknife, {}, 0.5), pose(BotKind::jackknife, {}, 0.4)},
        {"stroke outside its window", pose(BotKind::jackknife, {}, 0.7), pose(BotKind::jackknife, {}, 0.9)},
        {"stroke not live at either end", pose(BotKind::mandible, {}, 0.3, false),
         pose(BotKind::mandible, {}, 0.4, false)},
        {"heading off the map", pose(BotKind::razorwake, {}, 0, true, 0),
         pose(BotKind::razorwake, {}, 1, true, inf)},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(WeaponHit::sweepContact(row.from, row.to, still, still, &everywhere)) << row.what;
    // The control case: an allowed step against the same box does hit, so the misses above come
    // from the step rules and not from the geometry.
    EXPECT_TRUE(WeaponHit::sweepContact(pose(BotKind::razorwake, {}, 0), pose(BotKind::razorwake, {}, 1),
                                        still, still, &everywhere));
}

// The bar's end starts at x = −58 and moves 10 to the left, so it reaches −61 after 3/10 of the
// step. The other box is listed first but its edge at −63 is reached only at 0.5, so the earliest
// touch has to win over list order.
TEST(WeaponHit, FirstTouchIsFoundJustAfterItHappens)
{
    const std::vector<DamageMaterial> targets{target("far", box(-80, -20, -63, 20)),
                                              target("near", box(-71, -20, -61, 20))};
    const std::optional<WeaponContact> hit = WeaponHit::sweepContact(barFrom, barTo, still, still, &targets);
    ASSERT_TRUE(hit);
    EXPECT_GE(hit->fraction, 0.3);
    // The sweep samples the step, so it may report a contact late by up to one smallest advance,
    // but not early.
    EXPECT_LE(hit->fraction, 0.3 + WeaponHit::minimumAdvance);
    EXPECT_EQ(hit->materialID, "near");
    EXPECT_EQ(hit->componentID, "near.component");
    EXPECT_EQ(hit->defenderPose, still);
    EXPECT_NEAR(hit->point.x, -61, 0.01);
    EXPECT_NEAR(hit->normal.dx, -1, 1e-12);
    EXPECT_NEAR(hit->normal.dy, 0, 1e-12);

    // Against bare hulls: dropforge's square, its right edge at −61.
    const WeaponPose hull = pose(BotKind::dropforge, {-89, 0});
    // With no target list the sweep uses the defender's hulls. The square reaches 28 from its
    // centre, so an origin at −89 puts its edge at −61 and the expected fraction is again 0.3.
    const std::optional<WeaponContact> hullHit = WeaponHit::sweepContact(barFrom, barTo, hull, hull);
    ASSERT_TRUE(hullHit);
    EXPECT_GE(hullHit->fraction, 0.3);
    EXPECT_LE(hullHit->fraction, 0.3 + WeaponHit::minimumAdvance);
    // A hull hit belongs to no damage material, so both ids must be empty.
    EXPECT_FALSE(hullHit->materialID);
    EXPECT_FALSE(hullHit->componentID);
    EXPECT_NEAR(hullHit->normal.dx, -1, 1e-12);
    EXPECT_EQ(hullHit->defenderPose, hull);
}

// The bar gets no further than −68, one unit short of the box edge at −69.
TEST(WeaponHit, AMissReportsNothing)
{
    const std::vector<DamageMaterial> targets{target("box", box(-80, -20, -69, 20))};
    EXPECT_FALSE(WeaponHit::sweepContact(barFrom, barTo, still, still, &targets));
    // A defender walking into the bar is met as surely as a bar walking into it.
    const WeaponPose from = pose(BotKind::dropforge, {-100, 0});
    const WeaponPose to = pose(BotKind::dropforge, {-80, 0});
    // The hull edge travels from −72 to −52 and meets the bar at −58 after 14 of 20 units, which
    // is 0.7. The defender's origin is then at −86, and the contact must carry that interpolated
    // pose, not an end pose.
    const std::optional<WeaponContact> hit = WeaponHit::sweepContact(barFrom, barFrom, from, to);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->fraction, 0.7, WeaponHit::minimumAdvance);
    EXPECT_NEAR(hit->defenderPose->origin.x, -86, 20 * WeaponHit::minimumAdvance);
}

// With no movement there is nothing to march, so the only sample is at the end. The fraction is
// therefore 1 although the bar overlaps the box from the start.
TEST(WeaponHit, StillMachinesAreTestedOnceAtTheEnd)
{
    const std::vector<DamageMaterial> targets{target("box", box(-70, -20, -50, 20))};
    const std::optional<WeaponContact> hit =
        WeaponHit::sweepContact(barFrom, barFrom, still, still, &targets);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->fraction, 1);
    EXPECT_EQ(hit->materialID, "box");
}

TEST(WeaponHit, StrokesCutOnlyInsideTheirWindow)
{
    const std::vector<DamageMaterial> everywhere{target("all", box(-500, -500, 500, 500))};
    struct Row {
        BotKind kind;
        double from, to;
        // Empty means that the step must not hit.
        std::optional<double> fraction;
    };
    // The box covers everything, so a hit comes as soon as the window allows: jackknife opens at
    // (0.18 − 0.1) / 0.2 = 0.4, sawbridge at 0.5 is already open and hits at 0, and a sawbridge
    // starting at 0.85 is past its end at 0.84.
    const std::vector<Row> rows{
        // Dropforge's arm opens at −0.27, 46 % into a swing from −0.5 to 0.
        {BotKind::dropforge, -0.5, 0.0, 0.46},
        {BotKind::jackknife, 0.1, 0.3, 0.4},
        {BotKind::sawbridge, 0.5, 0.9, 0.0},
        {BotKind::sawbridge, 0.85, 0.9, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind.rawValue());
        const std::optional<WeaponContact> hit = WeaponHit::sweepContact(
            pose(row.kind, {}, row.from), pose(row.kind, {}, row.to), still, still, &everywhere);
        ASSERT_EQ(hit.has_value(), row.fraction.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->fraction, *row.fraction, 1e-9);
        // Being close to the boundary is not enough; the reported phase must lie on the live side
        // of it. This matters most for dropforge, whose window excludes −0.27 itself.
        EXPECT_TRUE(WeaponHit::active(row.kind, row.from + (row.to - row.from) * hit->fraction));
    }

    // A window closing inside the step ends the sweep there: the box only comes within reach later.
    const WeaponPose closingFrom = pose(BotKind::sawbridge, {0, 0}, 0.5);
    // The phase passes 0.84 at fraction 0.85. By then the defender's origin has moved from 200 to
    // −310, so the left edge of its box is still at x = 90.
    const WeaponPose closingTo = pose(BotKind::sawbridge, {0, 0}, 0.9);
    const std::vector<DamageMaterial> far{target("far", box(400, -200, 410, 200))};
    const WeaponPose comingFrom = pose(BotKind::dropforge, {200, 0});
    const WeaponPose comingTo = pose(BotKind::dropforge, {-400, 0});
    EXPECT_FALSE(WeaponHit::sweepContact(closingFrom, closingTo, comingFrom, comingTo, &far));
    // Ending at 0.8 keeps the window open for the whole step, so the same approach now hits, later
    // than the fraction at which the other sweep had to stop.
    const WeaponPose openTo = pose(BotKind::sawbridge, {0, 0}, 0.8);
    const std::optional<WeaponContact> open =
        WeaponHit::sweepContact(closingFrom, openTo, comingFrom, comingTo, &far);
    ASSERT_TRUE(open);
    EXPECT_GT(open->fraction, 0.85);
}

// Both the second and the third box touch the material, so list order alone decides between them.
// The fraction is handed through unchanged.
TEST(WeaponHit, ContactTakesTheFirstTargetInOrder)
{
    const PolygonList material{box(0, 0, 2, 2)};
    const std::vector<DamageMaterial> targets{target("miss", box(10, 10, 12, 12)),
                                              target("first", box(1, 1, 5, 5)),
                                              target("second", box(-5, -5, 1, 1))};
    const std::optional<WeaponContact> hit = WeaponHit::contact(material, targets, still, 0.25);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->materialID, "first");
    EXPECT_EQ(hit->fraction, 0.25);
    EXPECT_EQ(WeaponHit::contact(material, PolygonList{box(10, 10, 12, 12), box(1, 1, 5, 5)}), (Point{1, 1}));
    EXPECT_FALSE(WeaponHit::contact(material, PolygonList{box(10, 10, 12, 12)}));
}

TEST(WeaponHit, InwardNormalOfTheNearestEdge)
{
    const PolygonList square{box(0, 0, 10, 10)};
    // A quarter turn at scale 2 takes local (x, y) to (100 − 2y, 50 + 2x), so the square covers x
    // from 80 to 100 and y from 50 to 70. The point at x = 101 is nearest the edge at x = 100, and
    // the way into the square from there is −x.
    const WeaponPose turned{BotKind::dropforge, {100, 50}, std::numbers::pi / 2, 0, true, 2};
    // The square's bottom edge turned a quarter faces +x, so its inward normal points along it.
    const Vector normal = WeaponHit::inwardNormal({101, 60}, turned, &square);
    EXPECT_NEAR(normal.dx, -1, 1e-12);
    EXPECT_NEAR(normal.dy, 0, 1e-12);
    // A single point and an edge of length 1e-9 give no usable direction. The answer must then be
    // the zero vector, not a division by almost nothing.
    const PolygonList points{{{1, 1}}, {{2, 2}, {2, 2 + 1e-9}}};
    EXPECT_EQ(WeaponHit::inwardNormal({0, 0}, still, &points), (Vector{0, 0}));
    // Dropforge's own square hull when no outline is given.
    const Vector own = WeaponHit::inwardNormal({0, -30}, still);
    EXPECT_NEAR(own.dy, 1, 1e-12);
}

TEST(WeaponHit, CoarseSweepAgainstACircle)
{
    const WeaponPose bar = pose(BotKind::slagbar, {0, 0});
    // Even a step without movement gets 32 samples; travel and spin raise the count.
    EXPECT_EQ(WeaponHit::sweptSampleCount(bar, bar), 32);
    EXPECT_EQ(WeaponHit::sweptSampleCount(bar, pose(BotKind::slagbar, {10, 0}, 1.0)), 160);
    // The bar ends at −58. A circle of radius 15 at −70 reaches in to −55 and overlaps; at −90 it
    // reaches only −75. Moving it from −90 to −60 must find the overlap on the way.
    EXPECT_TRUE(WeaponHit::swept(bar, bar, {-70, 0}, {-70, 0}, 15));
    EXPECT_FALSE(WeaponHit::swept(bar, bar, {-90, 0}, {-90, 0}, 15));
    EXPECT_TRUE(WeaponHit::swept(bar, bar, {-90, 0}, {-60, 0}, 15));
    // The circle would touch the bar, but the two poses belong to different machines.
    EXPECT_FALSE(WeaponHit::swept(bar, pose(BotKind::keel, {}), {-70, 0}, {-70, 0}, 15));
}

// An infinite or enormous phase change asks for more samples than the count can hold. The call
// must end the program with a message and not return a meaningless number.
TEST(WeaponHitDeathTest, SampleCountThatDoesNotFitStops)
{
    const WeaponPose bar = pose(BotKind::slagbar, {0, 0});
    EXPECT_DEATH(WeaponHit::sweptSampleCount(bar, pose(BotKind::slagbar, {0, 0}, inf)), "sample count");
    EXPECT_DEATH(WeaponHit::sweptSampleCount(bar, pose(BotKind::slagbar, {0, 0}, 1e12)), "sample count");
}

TEST(WeaponHit, CuttersAndChassis)
{
    EXPECT_TRUE(WeaponHit::chassisContains({0, 0}, BotKind::slagbar));
    // Together with the next check this places the chassis edge straight ahead between 34 and 35.
    EXPECT_TRUE(WeaponHit::chassisContains({0, 34}, BotKind::slagbar));
    EXPECT_FALSE(WeaponHit::chassisContains({0, 35}, BotKind::slagbar));
    // The bar's cutters are only its ends beyond the hexagon.
    const std::vector<Point> cutters = WeaponHit::localCutters(BotKind::slagbar, 0);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(cutters.empty());
    for (Point p : cutters)
        EXPECT_GE(std::abs(p.x), 29.4) << p.x << ", " << p.y;
}

// Covers held and rising phases, windows that open inside the step, hull and target defenders, and
// defenders that move or stand still, since each of these can send the sweep down a different
// path.
TEST(WeaponHit, SweepGivesExactlyTheSpecifiedContact)
{
    // Strikes, rests and misses of spinners, strokes and pushers over a range of gaps, against the
    // sweep done the long way.
    struct Row {
        WeaponPose from, to;
        BotKind defender;
        bool withTargets;
        double defenderTurn;
        // A defender standing still keeps its placement from sample to sample.
        bool defenderStill = false;
    };
    const auto at = [](BotKind kind, Point origin, double spin, double heading = 0, double scale = 1.5) {
        return WeaponPose{kind, origin, heading, spin, true, scale};
    };
    const std::vector<Row> rows{
        {at(BotKind::razorwake, {0, 0}, 10.0), at(BotKind::razorwake, {0, 2.5}, 10.5), BotKind::compass, true,
         0},
        {at(BotKind::kilnjaw, {0, 0}, 4.0), at(BotKind::kilnjaw, {0.5, 2.5}, 4.6, 0.05), BotKind::splitjaw,
         true, 0.02},
        {at(BotKind::triarch, {0, 0}, 2.0), at(BotKind::triarch, {0, 2.5}, 2.4), BotKind::kilnjaw, true, 0},
        {at(BotKind::jackknife, {0, 0}, 0.70), at(BotKind::jackknife, {0, 0.01}, 0.72), BotKind::rivet, true,
         0},
        {at(BotKind::jackknife, {0, 0}, 0.70), at(BotKind::jackknife, {0, 0.01}, 0.70), BotKind::rivet, true,
         0},
        {at(BotKind::jackknife, {0, 0}, 0.1), at(BotKind::jackknife, {0, 1}, 0.3), BotKind::mandible, true,
         0},
        {at(BotKind::dropforge, {0, 0}, -0.5), at(BotKind::dropforge, {0, 1}, 0.0), BotKind::keel, false,
         0.1},
        {at(BotKind::wedge, {0, 0}, 0), at(BotKind::wedge, {0, 3}, 0, 0.01, 1.6), BotKind::slagbar, false, 0},
        {at(BotKind::keel, {0, 0}, 1.0, std::numbers::pi), at(BotKind::keel, {0, -2}, 1.5, std::numbers::pi),
         BotKind::sawbridge, true, 0},
        {at(BotKind::triarch, {0, 0}, 2.0), at(BotKind::triarch, {0, 2.5}, 2.4), BotKind::kilnjaw, true, 0,
         true},
        {at(BotKind::razorwake, {0, 0}, 10.0), at(BotKind::razorwake, {0, 2.5}, 10.5), BotKind::compass,
         false, 0, true},
        {at(BotKind::jackknife, {0, 0}, 0.70), at(BotKind::jackknife, {0, 0.01}, 0.72), BotKind::rivet, true,
         0, true},
        {at(BotKind::jackknife, {0, 0}, 0.70), at(BotKind::jackknife, {0, 0.01}, 0.70), BotKind::rivet, true,
         0, true},
    };
    for (const Row& row : rows) {
        const std::vector<DamageMaterial> targets =
            ComponentMaterial::targets(CombatantSystemsState(row.defender));
        const std::vector<DamageMaterial>* list = row.withTargets ? &targets : nullptr;
        // An attacker turned by π faces −y, so its defender has to be placed on that side.
        const double side = row.from.heading == 0 ? 1 : -1;
        // Runs either sweep on identical poses. Unless it stands still, the defender moves by
        // (0.3, −0.4) and may turn as well.
        const auto sweepAt = [&](double gap, bool exact) {
            const WeaponPose c{row.defender, {0, side * gap}, 3.0, 0, true, 1.5};
            const WeaponPose d =
                row.defenderStill
                    ? c
                    : WeaponPose{row.defender, {0.3, side * gap - 0.4}, 3.0 + row.defenderTurn, 0, true, 1.5};
            return exact ? reference::referenceSweep(row.from, row.to, c, d, list, nullptr)
                         : WeaponHit::sweepContact(row.from, row.to, c, d, list, nullptr);
        };
        // Around the gap at which the step first bites, where the hit falls inside the step.
        double touching = 200;
        // Moves the defender inwards by 0.5 until the sweep first hits. If nothing hits, the value
        // falls to 0 and the two default gaps are used.
        while (touching > 0 && !sweepAt(touching, false))
            touching -= 0.5;
        std::vector<double> gaps{200, 60};
        if (touching > 0)
            gaps = {200, touching + 0.4, touching - 0.1, touching - 0.7, touching - 1.6, touching - 2.6};
        // The gaps run from a clear miss, through just outside the first bite, to 2.6 inside it,
        // where contact comes earlier in the step or at its start.
        for (double gap : gaps) {
            SCOPED_TRACE(std::string(row.from.kind.rawValue()) + " gap " + std::to_string(gap));
            // Compares without tolerance, misses included, so a reordered sum in either sweep is
            // enough to fail.
            EXPECT_EQ(sweepAt(gap, false), sweepAt(gap, true));
        }
    }
}
