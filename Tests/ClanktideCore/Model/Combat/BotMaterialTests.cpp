/*
 * Checks the polygons a machine is made of and the steps that turn them into placed, uncovered
 * weapon material. A weapon is built for a phase in the machine's frame, cut against a cover to
 * leave the exposed pieces, and then placed in the world by a pose. The tests also hold the radius
 * and speed bounds to these shapes. Winding matters throughout: hulls and exposed pieces have
 * positive area, while a weapon may be listed clockwise. Functions that fill a caller's list must
 * agree with those that return one.
 */
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide {
namespace {

namespace cg = ContactGeometry;
using platform::geometry::Point;

constexpr double pi = std::numbers::pi;

void expectNear(Point actual, Point expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Sums signed areas, so clockwise polygons would subtract; meant for pieces that are already
// counter-clockwise.
double totalArea(const PolygonList& polygons)
{
    double sum = 0;
    for (const Polygon& p : polygons)
        sum += cg::area(p);
    return sum;
}

bool finite(const PolygonList& polygons)
{
    for (const Polygon& polygon : polygons) {
        for (Point p : polygon) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
    }
    return true;
}

TEST(BotMaterialTest, EveryHullIsCounterClockwiseAndOnlyWedgeHasItsOwnCover)
{
    for (BotKind kind : BotKind::allCases()) {
        for (auto set : {BotMaterial::HullSet::body, BotMaterial::HullSet::occlusion}) {
            const PolygonList& hulls = BotMaterial::hulls(kind, set);
            EXPECT_FALSE(hulls.empty()) << kind.rawValue();
            for (const Polygon& hull : hulls)
                EXPECT_GT(cg::area(hull), 0) << kind.rawValue();
            // The stored hulls must equal a fresh build, so changing how they are built cannot
            // leave the two apart.
            EXPECT_EQ(hulls, BotMaterial::makeHulls(kind, set)) << kind.rawValue();
        }
        if (kind.isLegacy() && kind != BotKind::wedge) {
            // Compares addresses, not contents: these machines share one list for both sets. Wedge
            // is the exception among them, and its two lists differ in content.
            EXPECT_EQ(&BotMaterial::hulls(kind, BotMaterial::HullSet::occlusion),
                      &BotMaterial::hulls(kind, BotMaterial::HullSet::body))
                << kind.rawValue();
        }
    }
    EXPECT_NE(BotMaterial::hulls(BotKind::wedge, BotMaterial::HullSet::occlusion),
              BotMaterial::hulls(BotKind::wedge, BotMaterial::HullSet::body));
    EXPECT_EQ(BotMaterial::hulls(BotKind::kilnjaw, BotMaterial::HullSet::body).front(),
              KilnjawShape::hullPolygon());
    EXPECT_EQ(BotMaterial::hulls(BotKind::brasscap, BotMaterial::HullSet::body),
              BotKind(BotKind::brasscap).blueprint()->hulls());
}

TEST(BotMaterialTest, PivotedWeaponsTurnByTheirPhase)
{
    const PolygonList bar = BotMaterial::weapon(BotKind::slagbar, pi / 2);
    ASSERT_EQ(bar.size(), 2u);
    // A quarter turn about the machine's origin takes (x, y) to (-y, x), so this corner comes from
    // (32, -7).
    expectNear(bar[0][1], {7, 32});

    const PolygonList keelTeeth = BotMaterial::weapon(BotKind::keel, 0);
    const PolygonList listed{
        {{19, -34}, {10.45, -18.7}, {17.5, -23.8}},
        {{0, -15}, {0, -8.25}, {4.2, -10.5}},
        {{-19, -34}, {-10.45, -18.7}, {-9.1, -23.8}},
        {{0, -53}, {0, -29.15}, {4.2, -37.1}},
    };
    ASSERT_EQ(keelTeeth.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            expectNear(keelTeeth[i][j], listed[i][j]);
    }
    // Half a turn about the disk's centre (0, -34) carries the first tooth's tip from x = 19 to x
    // = -19 at the same y.
    expectNear(BotMaterial::weapon(BotKind::keel, pi)[0][0], {-19, -34});

    // The die swings about the arm's pivot (0, 28): a quarter turn carries its front to the left.
    const PolygonList die = BotMaterial::weapon(BotKind::dropforge, pi / 2);
    // At rest the die spans y 40 to 56, which is 12 to 28 ahead of the pivot. After the turn those
    // distances lie to the left, so x runs from -12 to -28.
    for (Point p : die.front())
        EXPECT_LE(p.x, -12 + 1e-9);
}

TEST(BotMaterialTest, FixedAndDrumWeaponsFollowTheirShapes)
{
    // The lip is fixed, so the same four corners are expected at each phase, including a negative
    // one.
    const PolygonList lip{{{-24, 16}, {24, 16}, {32, 30}, {-32, 30}}};
    for (double phase : {0.0, 1.0, pi, -7.5}) {
        EXPECT_EQ(BotMaterial::weapon(BotKind::wedge, phase), lip);
        EXPECT_EQ(BotMaterial::weapon(BotKind::kilnjaw, phase), KilnjawShape::cuttingPolygons(phase));
    }
    EXPECT_EQ(BotMaterial::weapon(BotKind::sawbridge, 0.5),
              BotKind(BotKind::sawbridge).blueprint()->weaponPolygons(0.5));

    // Reusing a list that held more polygons leaves exactly the weapon.
    PolygonList reused = BotMaterial::weapon(BotKind::keel, 0);
    // The list arrives with four teeth and must shrink to one polygon; leftover entries would act
    // as extra weapon material.
    BotMaterial::weapon(BotKind::wedge, 0, reused);
    EXPECT_EQ(reused, lip);
}

TEST(BotMaterialTest, WorldPlacesByHeadingScaleAndOrigin)
{
    const PolygonList local{{{1, 0}, {0, 36}, {-2, -3}}, {}};
    // Points are scaled, then turned by the heading, then moved to the origin. (0, 36) becomes (0,
    // 72), then (-72, 0), then (28, 50).
    const WeaponPose turned{BotKind::keel, {100, 50}, pi / 2, 0, false, 2};
    const PolygonList placed = BotMaterial::world(local, turned);
    ASSERT_EQ(placed.size(), 2u);
    expectNear(placed[0][0], {100, 52});
    expectNear(placed[0][1], {28, 50});
    expectNear(placed[0][2], {106, 46});
    // An empty polygon keeps its slot, so indices still match the input list.
    EXPECT_TRUE(placed[1].empty());

    const WeaponPose plain{BotKind::keel, {-5, 7}, 0, 3, true, 1};
    // The spin of 3 has no effect here, because the phase belongs to building the weapon and not
    // to placing it. With heading 0 and scale 1 the results are exact.
    EXPECT_EQ(BotMaterial::world(local, plain)[0], (Polygon{{-4, 7}, {-5, 43}, {-7, 4}}));
    EXPECT_TRUE(BotMaterial::world({}, turned).empty());

    PolygonList inPlace = local;
    // Input and output may be the same list, so each point must be read in full before it is
    // overwritten.
    BotMaterial::world(inPlace, turned, inPlace);
    EXPECT_EQ(inPlace, placed);
}

TEST(BotMaterialTest, ExposedMaterialIsCutAlongTheCoverEdges)
{
    // The wedge body stops at the lip's base line: nothing is covered, but the lip comes back cut
    // along the body's sloping right edge, that piece first.
    const PolygonList lip = BotMaterial::weapon(BotKind::wedge, 0);
    const PolygonList pieces = BotMaterial::exposedMaterial(lip, BotKind::wedge);
    ASSERT_EQ(pieces.size(), 2u);
    // The two areas add up to 784, the whole lip: (48 + 64) / 2 × 14. The cut splits the material
    // without losing any.
    EXPECT_NEAR(cg::area(pieces[0]), 42.636363636, 1e-6);
    EXPECT_NEAR(cg::area(pieces[1]), 741.363636364, 1e-6);

    // Keel's teeth are listed clockwise; their pieces come back counter-clockwise.
    const PolygonList teeth = BotMaterial::weapon(BotKind::keel, 0.3);
    const PolygonList keelPieces = BotMaterial::exposedMaterial(teeth, BotKind::keel);
    for (const Polygon& piece : keelPieces)
        EXPECT_GT(cg::area(piece), 0);
}

TEST(BotMaterialTest, ExposedMaterialCoverListRules)
{
    const Polygon clockwise{{0, -10}, {0, -8}, {2, -8}, {2, -10}};
    const Polygon line{{0, 0}, {5, 5}};
    const PolygonList material{clockwise, line};
    // Three cases must stay distinct: no list means the machine's own hulls, an empty list means
    // no cover at all, and a list holding an empty polygon removes everything.
    const PolygonList nothing{};

    // An empty list covers nothing: the material comes back re-oriented, short lists untouched.
    EXPECT_EQ(BotMaterial::exposedMaterial(material, BotKind::keel, &nothing),
              (PolygonList{{{2, -10}, {2, -8}, {0, -8}, {0, -10}}, line}));
    // An empty cover polygon removes everything.
    const PolygonList emptyCover{{}};
    EXPECT_TRUE(BotMaterial::exposedMaterial(material, BotKind::keel, &emptyCover).empty());

    // Against a far cover, a piece survives only above the sliver area.
    const PolygonList far{{{100, 100}, {101, 100}, {101, 101}, {100, 101}}};
    struct Case {
        double area;
        bool kept;
    };
    for (const Case c : {Case{0.0011, true}, Case{0.001, false}, Case{0.0009, false}}) {
        // The triangle has base 2 × area and height 1, so its area is exactly the case's value.
        // The limit is strict: a piece of 0.001 is dropped.
        const PolygonList tiny{{{0, 0}, {2 * c.area, 0}, {0, 1}}};
        EXPECT_EQ(BotMaterial::exposedMaterial(tiny, BotKind::keel, &far).size(), c.kept ? 1u : 0u) << c.area;
    }

    // Without a list the machine's own occlusion hulls cover it: the keel chassis swallows a patch
    // at its centre.
    const PolygonList centre{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    EXPECT_TRUE(BotMaterial::exposedMaterial(centre, BotKind::keel).empty());
    EXPECT_EQ(BotMaterial::exposedMaterial(centre, BotKind::keel, &nothing), centre);
}

TEST(BotMaterialTest, ExposedWeaponPiecesAreCounterClockwiseForEveryMachine)
{
    for (BotKind kind : BotKind::allCases()) {
        for (double phase : {0.0, 0.4, 2.0}) {
            const PolygonList weapon = BotMaterial::weapon(kind, phase);
            const PolygonList pieces = BotMaterial::exposedMaterial(weapon, kind);
            for (const Polygon& piece : pieces) {
                EXPECT_GT(cg::area(piece), cg::minimumPieceArea) << kind.rawValue() << " at " << phase;
            }
            // Covering never adds material.
            double weaponArea = 0;
            // Absolute values are needed because some weapons are listed clockwise, and a signed
            // sum would turn the limit negative.
            for (const Polygon& p : weapon)
                weaponArea += std::abs(cg::area(p));
            EXPECT_LE(totalArea(pieces), weaponArea + 1e-9) << kind.rawValue();
        }
    }
}

TEST(BotMaterialTest, BoundsOfLegacyMachines)
{
    EXPECT_DOUBLE_EQ(BotMaterial::hullRadius(BotKind::kilnjaw), std::sqrt(3016.0));
    EXPECT_EQ(BotMaterial::hullRadius(BotKind::slagbar), 34);
    EXPECT_EQ(BotMaterial::hullRadius(BotKind::keel), 36);
    EXPECT_EQ(BotMaterial::hullRadius(BotKind::dropforge), 39.59797974644666);
    // Equals the distance to the lip's corner, the square root of 32² + 30², and so matches the
    // wedge's weapon radius below.
    EXPECT_EQ(BotMaterial::hullRadius(BotKind::wedge), 43.86342439892262);

    using Bounds = BotMaterial::WeaponBounds;
    // The bar turns about the machine's origin, so its reach and its speed per radian of phase are
    // the same number.
    EXPECT_EQ(BotMaterial::weaponBounds(BotKind::slagbar), (Bounds{58.309518948453004, 58.309518948453004}));
    // The speed is the largest distance of a tooth corner from the disk's centre, 25.75 on tooth
    // 1. The radius adds the 34 between that centre and the machine's origin.
    EXPECT_EQ(BotMaterial::weaponBounds(BotKind::keel), (Bounds{59.75, 25.75}));
    EXPECT_EQ(BotMaterial::weaponBounds(BotKind::wedge), (Bounds{43.86342439892262, 0}));
    // The tip line moves as 56 + 2 cos(phase), so it never changes faster than 2 per radian.
    EXPECT_EQ(BotMaterial::weaponBounds(BotKind::kilnjaw), (Bounds{std::sqrt(3445.0), 2}));
    // The die's far corners, seen from the arm's pivot (0, 28).
    const Bounds dropforge = BotMaterial::weaponBounds(BotKind::dropforge);
    EXPECT_GT(dropforge.phaseSpeed, 27);
    // A square corner at (9, 56) would lie hypot(9, 28) from the pivot; the rounded corners fall
    // short of it.
    EXPECT_LT(dropforge.phaseSpeed, std::hypot(9.0, 28.0));
    EXPECT_DOUBLE_EQ(dropforge.radius, 28 + dropforge.phaseSpeed);
}

TEST(BotMaterialTest, BoundsOfBlueprintMachinesComeFromTheirBlueprints)
{
    // Splitjaw's jaws reach less far than its body, which the bound must not take instead.
    EXPECT_NEAR(BotMaterial::weaponBounds(BotKind::splitjaw).radius, 51.245, 0.001);
    EXPECT_NEAR(BotMaterial::hullRadius(BotKind::splitjaw), 54.037, 0.001);
    EXPECT_NEAR(BotMaterial::weaponBounds(BotKind::sawbridge).phaseSpeed, 426.996, 0.001);
    EXPECT_NEAR(BotMaterial::hullRadius(BotKind::brasscap), 27, 1e-12);
}

TEST(BotMaterialTest, NonFiniteInputNeverBreaksPlacement)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (BotKind kind : BotKind::allCases()) {
        for (double phase : {nan, inf, -inf}) {
            const PolygonList weapon = BotMaterial::weapon(kind, phase);
            // Checks the exposed pieces and not the weapon itself, so the cutting step has to keep
            // non-finite coordinates out of its result.
            EXPECT_TRUE(finite(BotMaterial::exposedMaterial(weapon, kind))) << kind.rawValue();
        }
        for (double value : {nan, inf}) {
            const PolygonList& hulls = BotMaterial::hulls(kind, BotMaterial::HullSet::body);
            // Only the polygon count is promised for a non-finite heading or scale; the
            // coordinates are not checked.
            EXPECT_EQ(BotMaterial::world(hulls, {kind, {0, 0}, value, 0, true, 1}).size(), hulls.size());
            EXPECT_EQ(BotMaterial::world(hulls, {kind, {0, 0}, 0, 0, true, value}).size(), hulls.size());
        }
    }
}

} // namespace
} // namespace clanktide
