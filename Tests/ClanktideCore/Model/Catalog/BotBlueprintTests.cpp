/*
 * Pins the geometry and timing of the blueprint machines to fixed numbers. Helpers fetch a
 * blueprint or one of its parts by kind and id, and throw when it is absent, so a wrong lookup
 * ends the test before any comparison. Most tests then feed a phase to a part or blueprint and
 * compare the posed points with a rotation worked out here, independently of the code under test.
 * Other tests cover the derived radii and speeds, the live windows of each mechanism and the shape
 * builders. The tests share only constants and the catalogue, which they read, so their order does
 * not matter.
 */
#include "ClanktideCore/Model/Catalog/BlueprintShapes.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;

namespace {

constexpr double pi = std::numbers::pi;
// Serves as a bad phase or charge in the tables below; a comparison with it is false, so a range
// check has to be written to reject it.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Turns the null that legacy kinds return into an exception, which GoogleTest reports as a failure
// of the running test instead of a null dereference.
const BotBlueprint& blueprintOf(BotKind kind)
{
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) throw std::logic_error("no blueprint");
    return *blueprint;
}

// Searches the parts in order and returns the first whose id matches. Ids are plain strings, so
// renaming a part in the catalogue shows up here as an exception that names the id.
const BotPartSpec& partOf(BotKind kind, const std::string& id)
{
    for (const BotPartSpec& part : blueprintOf(kind).parts())
        if (part.id == id) return part;
    throw std::logic_error("no part " + id);
}

// Rotates about the origin, taking +x towards +y: (1, 0) turned by pi / 2 becomes (0, 1). To turn
// about a pivot, callers rotate the local point first and add the pivot afterwards.
Point turned(Point p, double angle)
{
    return {p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle)};
}

// Compares each axis by itself, since sine and cosine leave rounding errors that exact equality
// would reject.
void expectNear(Point actual, Point expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST(BotBlueprint, CatalogueHoldsExactlyTheBlueprintMachines)
{
    // Fifteen kinds less the five legacy ones leave ten entries; a new blueprint machine has to
    // raise this number.
    EXPECT_EQ(BotBlueprint::catalog().size(), 10u);
    for (BotKind kind : BotKind::allCases()) {
        EXPECT_EQ(kind.blueprint() == nullptr, kind.isLegacy()) << kind.rawValue();
        // Both sides are pointers, so this compares addresses: a lookup that built a new entry per
        // call would fail even with equal contents.
        EXPECT_EQ(kind.blueprint(), kind.blueprint()) << "entries are kept, not rebuilt";
    }
}

// Holds the derived bounds to three decimals, so a small change to a polygon, pivot or motion
// shows up here. The compass row can be traced by hand: its saw sits at (11, 41), 42.450 from the
// centre, and a tooth corner at (2, 18) reaches 18.111 further, giving 60.561. The saw turns one
// radian per unit of phase, so its fastest point moves 18.111.
TEST(BotBlueprint, DerivedBoundsOfEveryMachine)
{
    struct Row {
        BotKind kind;
        BotMechanism mechanism;
        double hull, weaponSweep, visualSweep, weaponSpeed;
    };
    // In these rows the visual sweep is the larger of hull and weapon sweep. For splitjaw and
    // rivet the hull wins, as 54.037 exceeds 51.245 and 43.417 exceeds 42.921.
    const std::vector<Row> rows{
        {BotKind::brasscap, BotMechanism::shellSpinner, 27.000, 35.057, 35.057, 35.057},
        {BotKind::triarch, BotMechanism::triRotor, 34.981, 54.037, 54.037, 54.037},
        {BotKind::redshift, BotMechanism::overheadBar, 46.141, 58.352, 58.352, 51.352},
        {BotKind::splitjaw, BotMechanism::verticalFlywheel, 54.037, 51.245, 54.037, 3.000},
        {BotKind::rivet, BotMechanism::verticalBeater, 43.417, 42.921, 43.417, 2.500},
        {BotKind::jackknife, BotMechanism::liftingPlate, 41.146, 48.703, 48.703, 19.352},
        {BotKind::mandible, BotMechanism::closingJaws, 45.322, 57.601, 57.601, 90.792},
        {BotKind::sawbridge, BotMechanism::sweepingSaws, 49.396, 52.422, 52.422, 426.996},
        {BotKind::compass, BotMechanism::offsetSaw, 37.703, 60.561, 60.561, 18.111},
        {BotKind::razorwake, BotMechanism::undercutter, 41.129, 53.071, 53.071, 28.071},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string{row.kind.rawValue()});
        const BotBlueprint& b = blueprintOf(row.kind);
        EXPECT_EQ(b.mechanism(), row.mechanism);
        EXPECT_NEAR(b.hullRadius(), row.hull, 0.0005);
        EXPECT_NEAR(b.weaponSweepRadius(), row.weaponSweep, 0.0005);
        EXPECT_NEAR(b.visualSweepRadius(), row.visualSweep, 0.0005);
        EXPECT_NEAR(b.maxWeaponPointSpeedPerPhase(), row.weaponSpeed, 0.0005);
        EXPECT_EQ(b.occlusionHulls(), b.hulls());
    }
}

// The order inside a polygon counts as well as the order of the hulls, because equality compares
// point by point. The first wheel octagon spans x from -20 to -10 and y from -13 to 3, with 2 cut
// off each corner.
TEST(BotBlueprint, HullsAreTheChassisFollowedByWheelOctagons)
{
    const BotBlueprint& brasscap = blueprintOf(BotKind::brasscap);
    ASSERT_EQ(brasscap.hulls().size(), 3u);
    EXPECT_EQ(brasscap.hulls()[0], BlueprintShapes::circle(27, 24));
    EXPECT_EQ(
        brasscap.hulls()[1],
        (Polygon{{-18, -13}, {-12, -13}, {-10, -11}, {-10, 1}, {-12, 3}, {-18, 3}, {-20, 1}, {-20, -11}}));
    EXPECT_EQ(brasscap.hulls()[2].front(), (Point{12, -13}));

    // Chassis polygons keep their given order ahead of the wheels.
    const BotBlueprint& rivet = blueprintOf(BotKind::rivet);
    // Five chassis polygons come first, then one octagon for each of the four wheels.
    ASSERT_EQ(rivet.hulls().size(), 1u + 4u + 4u);
    EXPECT_EQ(rivet.hulls()[1], (Polygon{{-28, 16}, {-20, 16}, {-21, 34}, {-27, 34}}));
}

TEST(BotBlueprint, WheelsPartsAndLayering)
{
    struct Row {
        BotKind kind;
        std::size_t wheels;
        BotWheelStyle style;
        std::size_t parts, weaponParts, weaponPolygons, armorParts;
    };
    // A weapon part can hold several polygons, so the two weapon counts differ: brasscap has one
    // part with four polygons, sawbridge two parts with sixteen in total.
    const std::vector<Row> rows{
        {BotKind::brasscap, 2, BotWheelStyle::covered, 6, 1, 4, 2},
        {BotKind::triarch, 2, BotWheelStyle::tread, 5, 2, 6, 1},
        {BotKind::redshift, 2, BotWheelStyle::tread, 6, 2, 3, 1},
        {BotKind::splitjaw, 2, BotWheelStyle::tread, 6, 1, 1, 2},
        {BotKind::rivet, 4, BotWheelStyle::tread, 6, 1, 1, 1},
        {BotKind::jackknife, 4, BotWheelStyle::tread, 5, 1, 1, 1},
        {BotKind::mandible, 4, BotWheelStyle::tread, 6, 4, 6, 2},
        {BotKind::sawbridge, 2, BotWheelStyle::tread, 8, 2, 16, 1},
        {BotKind::compass, 4, BotWheelStyle::omni, 5, 1, 10, 1},
        {BotKind::razorwake, 2, BotWheelStyle::tread, 5, 1, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string{row.kind.rawValue()});
        const BotBlueprint& b = blueprintOf(row.kind);
        ASSERT_EQ(b.wheels().size(), row.wheels);
        for (const BotWheelSpec& wheel : b.wheels())
            EXPECT_EQ(wheel.style, row.style);
        EXPECT_EQ(b.parts().size(), row.parts);
        EXPECT_EQ(b.weaponParts().size(), row.weaponParts);
        EXPECT_EQ(b.weaponPolygons(0.3).size(), row.weaponPolygons);
        EXPECT_EQ(b.armorParts().size(), row.armorParts);
        for (const BotPartSpec& part : b.weaponParts())
            EXPECT_TRUE(part.isDamaging) << part.id;
        for (const BotPartSpec& part : b.armorParts())
            EXPECT_EQ(part.role, BotPartRole::armor) << part.id;
    }

    // Only the relative order is fixed here, so the z values may change as long as these weapons
    // and forks stay below the bodywork.
    EXPECT_LT(partOf(BotKind::razorwake, "low-teeth").zPosition,
              partOf(BotKind::razorwake, "wing").zPosition);
    EXPECT_LT(partOf(BotKind::redshift, "forks").zPosition,
              partOf(BotKind::redshift, "delta-deck").zPosition);
    EXPECT_LT(partOf(BotKind::sawbridge, "forks").zPosition, partOf(BotKind::sawbridge, "deck").zPosition);
}

// Rebuilds the flat list by hand, part by part and polygon by polygon, and demands exact equality.
// Code that maps a polygon index back to its part would break if this order changed.
TEST(BotBlueprint, WeaponPolygonsArePosedWeaponPartsInOrder)
{
    for (const auto& [kind, blueprint] : BotBlueprint::catalog()) {
        SCOPED_TRACE(std::string{kind.rawValue()});
        for (double phase : {0.0, 0.37, 2.9}) {
            PolygonList expected;
            // The range-for keeps the temporary list alive until the loop ends, so its polygons
            // can be moved out instead of copied.
            for (const BotPartSpec& part : blueprint.weaponParts())
                for (Polygon& polygon : part.polygonsAt(phase))
                    expected.push_back(std::move(polygon));
            EXPECT_EQ(blueprint.weaponPolygons(phase), expected);
        }
    }

    // A reused list gives the same result whatever it held before.
    const BotBlueprint& sawbridge = blueprintOf(BotKind::sawbridge);
    // Starts with three polygons of one, zero and five points. Sawbridge needs sixteen, so the
    // list must grow and drop the old points; splitjaw then needs one, so it must shrink and leave
    // no stale polygons behind.
    PolygonList reused{{{1, 2}}, {}, {{3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}};
    sawbridge.weaponPolygons(0.4, reused);
    EXPECT_EQ(reused, sawbridge.weaponPolygons(0.4));
    blueprintOf(BotKind::splitjaw).weaponPolygons(0.4, reused);
    EXPECT_EQ(reused, blueprintOf(BotKind::splitjaw).weaponPolygons(0.4));
}

// The stroke climbs from 0 to 1 at mid-phase and returns to 0 at phase 1, which is what drives the
// swing, lift and orbit poses below.
TEST(BotPartSpec, StrokeRisesAndFallsOverOnePhase)
{
    struct Case {
        double phase, stroke;
    };
    // Phases outside 0 to 1 give 0 and do not wrap: 1.7 would otherwise act like 0.7 and give a
    // part-way stroke. NaN must also give 0, or it would spread into every posed point.
    const std::vector<Case> cases{{0, 0},   {0.25, 0.5}, {0.5, 1},       {1, 0},
                                  {1.7, 0}, {-0.2, 0},   {notANumber, 0}};
    for (Case c : cases)
        EXPECT_NEAR(BotPartSpec::stroke(c.phase), c.stroke, 1e-12) << c.phase;
}

TEST(BotPartSpec, SwingTurnsAboutItsPivot)
{
    const BotPartSpec& jaw = partOf(BotKind::mandible, "left-jaw");
    // These are the stored points relative to the pivot, before any turn. The pose at phase 0
    // differs from them, since the jaw already stands at 0.3 radians.
    const Polygon& rest = jaw.polygons[0];
    struct Case {
        double phase, angle;
    };
    // The angle runs from 0.3 at no stroke to -0.55 at full stroke, a swing of 0.85 radians. Phase
    // -0.2 gives no stroke, hence 0.3 again.
    const std::vector<Case> cases{{0, 0.3}, {1, 0.3}, {-0.2, 0.3}, {0.5, -0.55}};
    for (Case c : cases) {
        SCOPED_TRACE(c.phase);
        const PolygonList posed = jaw.polygonsAt(c.phase);
        ASSERT_EQ(posed.size(), 1u);
        ASSERT_EQ(posed[0].size(), rest.size());
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const Point t = turned(rest[i], c.angle);
            expectNear(posed[0][i], {-19 + t.x, 14 + t.y});
        }
    }
}

TEST(BotPartSpec, LiftShortensTheYExtentAboutThePivot)
{
    const PolygonList posed = partOf(BotKind::jackknife, "plate").polygonsAt(0.5);
    ASSERT_EQ(posed.size(), 1u);
    // Opposite infinities let the first point set both limits, and a polygon without points would
    // leave them infinite and fail the checks.
    double low = infinity, high = -infinity;
    for (Point p : posed[0]) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // At full stroke the plate spans 24 to 39.84, a y extent of 15.84, while its x coordinates
    // keep their stored values.
    EXPECT_NEAR(low, 24, 1e-12);
    EXPECT_NEAR(high, 39.84, 1e-12);
    EXPECT_NEAR(posed[0][2].x, 16, 1e-12) << "x is never scaled";
}

TEST(BotPartSpec, OrbitCarriesThePartRoundThePivotWhileItTurns)
{
    const BotPartSpec& teeth = partOf(BotKind::sawbridge, "left-teeth");
    const BotPartPose pose = teeth.pose(0.5);
    // At phase 0.5 the stroke is 1, so the arm (-9, 31) has made its full turn of 0.55 about the
    // pivot (0, 6).
    const Point arm = turned({-9, 31}, 0.55);
    expectNear(pose.position, {arm.x, 6 + arm.y});
    // The rotation adds the orbit angle to the blade's own spin, which comes to 3 pi by this
    // phase.
    EXPECT_NEAR(pose.rotation, 0.55 + 3 * pi, 1e-12);
    EXPECT_EQ(pose.yScale, 1);

    // Checks that the polygons follow the pose: turn the local point, then add the position. The y
    // scale of 1 drops out of the sum.
    const PolygonList posed = teeth.polygonsAt(0.5);
    const Point tip = turned(teeth.polygons[0][2], pose.rotation);
    expectNear(posed[0][2], {pose.position.x + tip.x, pose.position.y + tip.y});
}

TEST(BotPartSpec, AxleShiftsAlongTheMachineAndSpinTurns)
{
    const BotPartSpec& insert = partOf(BotKind::splitjaw, "flywheel-insert");
    // The insert moves 3 either side of y = 45, from 48 at phase 0 to 42 at pi, which matches its
    // speed bound of 3.000 above.
    expectNear(insert.pose(0).position, {0, 48});
    expectNear(insert.pose(pi).position, {0, 42});
    EXPECT_EQ(insert.polygonsAt(pi)[0][0], (Point{-5, 36}));

    const BotPartSpec& saw = partOf(BotKind::compass, "saw-teeth");
    EXPECT_NEAR(saw.pose(2.5).rotation, 2.5, 1e-12);
    // A quarter turn takes the tooth corner (2, 18) to (-18, 2); adding the saw's centre (11, 41)
    // gives (-7, 43).
    expectNear(saw.polygonsAt(pi / 2)[0][2], {11 - 18, 41 + 2});
}

TEST(BotPartSpec, PartWithoutPolygonsAndBlueprintWithoutWeapons)
{
    // With no points the sweep is 0 despite the pivot at (3, 4), yet the speed is still 2, because
    // the axle motion contributes it without needing a point.
    const BotPartSpec empty{
        "ghost", BotPartRole::weapon, BotPartMaterial::steel, {}, {3, 4}, 1, BotPartMotion::axle(2, 0), true};
    EXPECT_TRUE(empty.polygonsAt(0.2).empty());
    EXPECT_EQ(empty.sweepRadius(), 0);
    EXPECT_EQ(empty.maxPointSpeedPerPhase(), 2);

    // Bounds taken over no polygons must come out as 0, not as a leftover starting value of a
    // maximum.
    const BotBlueprint bare{{}, std::nullopt, {}, {}, BotMechanism::triRotor, 1, {1, 1}, 1};
    EXPECT_TRUE(bare.weaponPolygons(0.3).empty());
    EXPECT_EQ(bare.hullRadius(), 0);
    EXPECT_EQ(bare.weaponSweepRadius(), 0);
    EXPECT_EQ(bare.maxWeaponPointSpeedPerPhase(), 0);

    // The optional second list replaces the chassis for occlusion only. Its triangle supplies the
    // point (2, 0) where the chassis has (1, 0), and the wheel octagon is still appended after it.
    const BotBlueprint occluded{{{{0, 0}, {1, 0}, {0, 1}}},
                                PolygonList{{{0, 0}, {2, 0}, {0, 2}}},
                                {{{5, 0}, {2, 2}, BotWheelStyle::tread}},
                                {},
                                BotMechanism::triRotor,
                                1,
                                {1, 1},
                                1};
    ASSERT_EQ(occluded.occlusionHulls().size(), 2u);
    EXPECT_EQ(occluded.occlusionHulls()[0][1], (Point{2, 0}));
    EXPECT_EQ(occluded.occlusionHulls()[1], occluded.hulls()[1]);
}

// Plate, jaws and saws are live by phase alone, whatever the attack flag and charge say. The
// spinning mechanisms need an attack and enough charge, and accept any finite phase, even -40.
TEST(BotMechanism, LiveWindowsAndSpinUp)
{
    struct Case {
        BotMechanism mechanism;
        bool attacking;
        double charge, phase;
        bool live;
    };
    // Each window edge is held between two rows 0.01 apart: the plate is dead at 0.17 and live at
    // 0.18, the shell dead at charge 0.65 and live at 0.66. Non-finite phases are never live, and
    // a NaN or infinite charge stops a spinner but not the plate.
    const std::vector<Case> cases{
        {BotMechanism::liftingPlate, false, 0, 0.18, true},
        {BotMechanism::liftingPlate, true, 1, 0.66, true},
        {BotMechanism::liftingPlate, true, 1, 0.17, false},
        {BotMechanism::liftingPlate, false, 0, 0.67, false},
        {BotMechanism::liftingPlate, false, notANumber, 0.4, true},
        {BotMechanism::closingJaws, false, 0, 0.26, true},
        {BotMechanism::closingJaws, false, 0, 0.64, true},
        {BotMechanism::closingJaws, false, 0, 0.25, false},
        {BotMechanism::closingJaws, false, 0, 0.65, false},
        {BotMechanism::sweepingSaws, false, 0, 0.16, true},
        {BotMechanism::sweepingSaws, false, 0, 0.84, true},
        {BotMechanism::sweepingSaws, false, 0, 0.15, false},
        {BotMechanism::sweepingSaws, false, 0, 0.85, false},
        {BotMechanism::sweepingSaws, true, 1, notANumber, false},
        {BotMechanism::sweepingSaws, true, 1, infinity, false},
        {BotMechanism::shellSpinner, true, 0.65, 1, false},
        {BotMechanism::shellSpinner, true, 0.66, 1, true},
        {BotMechanism::shellSpinner, false, 0.9, 1, false},
        {BotMechanism::shellSpinner, true, notANumber, 1, false},
        {BotMechanism::shellSpinner, true, infinity, 1, false},
        {BotMechanism::undercutter, true, 1, notANumber, false},
        {BotMechanism::undercutter, true, 1, -infinity, false},
        {BotMechanism::offsetSaw, true, 1, -40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mechanism.isLive(c.attacking, c.charge, c.phase), c.live)
            << c.mechanism.rawValue() << " attacking " << c.attacking << " charge " << c.charge << " phase "
            << c.phase;
}

TEST(BotMechanism, RawValuesAreTheCaseNames)
{
    const std::vector<std::string> names{"shellSpinner",   "triRotor",     "overheadBar", "verticalFlywheel",
                                         "verticalBeater", "liftingPlate", "closingJaws", "sweepingSaws",
                                         "offsetSaw",      "undercutter"};
    // The index doubles as the expected enum value, so inserting or reordering a mechanism fails
    // here even when the names still parse.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto mechanism = BotMechanism::fromRawValue(names[i]);
        ASSERT_TRUE(mechanism) << names[i];
        EXPECT_EQ(mechanism->rawValue(), names[i]);
        EXPECT_EQ(static_cast<std::size_t>(BotMechanism::Value(*mechanism)), i);
    }
    for (const char* name : {"ShellSpinner", "shellspinner", "", " triRotor"})
        EXPECT_EQ(BotMechanism::fromRawValue(name), std::nullopt) << name;
}

TEST(BlueprintShapes, TeethAndCircles)
{
    const PolygonList four = BlueprintShapes::teeth(27, 35, 4);
    ASSERT_EQ(four.size(), 4u);
    // The tooth's root lies at y = 24, 3 inside the inner radius of 27, and it narrows from 6 wide
    // at the root to 4 at the tip.
    EXPECT_EQ(four[0], (Polygon{{-3, 24}, {3, 24}, {2, 35}, {-2, 35}}));
    // The second of four teeth is the first turned by 90 degrees, which takes (2, 35) to (-35, 2).
    expectNear(four[1][2], {-35, 2});
    EXPECT_TRUE(BlueprintShapes::teeth(27, 35, 0).empty());

    const Polygon circle = BlueprintShapes::circle(10);
    ASSERT_EQ(circle.size(), 24u);
    EXPECT_EQ(circle[0], (Point{10, 0}));
    // With the default 24 points each step is 15 degrees, so point 6 lies at 90 degrees.
    expectNear(circle[6], {0, 10});
    EXPECT_TRUE(BlueprintShapes::circle(10, 0).empty());
}
