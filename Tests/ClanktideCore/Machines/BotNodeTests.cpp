/*
 * Builds real BotNode machines and checks weapon motion, measures, layering, damage, flashes,
 * shields, treads and the hand-over to a 3-D rig against values worked out in the tests. A typical
 * test sets public fields such as attacking or attackCharge, makes one step and reads the nodes
 * back. The step matters: tickAttack moves the weapon, applyMechanics takes in a systems snapshot,
 * and advance brings flashes, shield, treads and lighting up to date. Reduce-motion and the rig
 * factory and switch are static settings that outlive a node, so a test that changes them puts
 * them back before it ends.
 */
#include "BotNodeTestSupport.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/FactoryArmor.hpp"
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/MotionSettings.hpp"
#include "ClanktideCore/Machines/SurfaceRig.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Drawing/DrawingTestSupport.hpp"
#include "Platform/Scene/TreeError.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
using platform::scene::Node;
using platform::scene::NodePtr;

namespace {

constexpr double pi = std::numbers::pi;
// NaN needs a case of its own beside zero and negative input: comparisons such as x <= 0 are false
// for it, so a guard written that way would let it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The player flag decides the side: the construction test expects physics category 2 for a
// player's machine and 4 for a rival's.
std::shared_ptr<BotNode> machine(BotKind kind, double detail = 1.5, bool player = true)
{
    return BotNode::make(kind, detail, player);
}

TEST(BotNodeConstruction, EveryMachineStartsAtItsInitialValues)
{
    for (BotKind kind : BotKind::allCases()) {
        // Even kinds are built as the player's and odd ones as the rival's, so one pass covers
        // both sides. The category check below uses the same parity and must change along with
        // this.
        auto node = machine(kind, 1.5, kind.index() % 2 == 0);
        SCOPED_TRACE(std::string(kind.rawValue()));
        EXPECT_EQ(node->name(), kind.rawValue());
        EXPECT_EQ(node->zPosition(), 10);
        EXPECT_EQ(node->hp, 100);
        EXPECT_FALSE(node->attacking);
        EXPECT_EQ(node->attackCharge, 0);
        EXPECT_EQ(node->weaponAngle, 0);
        EXPECT_EQ(node->hammerPhase, 0);
        // The last-use times rest at -10 rather than 0, the value resetAttack gives lastWeaponTime
        // back.
        EXPECT_EQ(node->lastWeaponTime, -10);
        EXPECT_EQ(node->lastSawTime, -10);
        EXPECT_EQ(node->lastRamTime, -10);
        EXPECT_EQ(node->resources, MatchResources{});
        EXPECT_EQ(node->resources.boostRemaining, 2);
        EXPECT_EQ(node->tractionRecoveryUntil, 0);
        EXPECT_EQ(node->driveAngularVelocity, 0);
        EXPECT_EQ(node->pose, WeaponPose{});
        EXPECT_EQ(node->lift(), 0);
        EXPECT_FALSE(node->airborne());
        EXPECT_EQ(node->groundShadowOffset(), (Point{0, 0}));
        EXPECT_FALSE(node->visualPosition());
        EXPECT_EQ(node->blueprint(), kind.blueprint());
        // No rig factory is installed here, so the machine keeps its 2-D drawing. The rig tests
        // further down install one.
        EXPECT_EQ(node->rig3D(), nullptr);

        const auto* body = node->physicsBody();
        ASSERT_NE(body, nullptr);
        // A kind with a blueprint takes its mass from there, and the older kinds from the legacy
        // table. Reading the blueprint's mass without the check would dereference null for the
        // latter.
        EXPECT_EQ(body->mass,
                  kind.blueprint() ? kind.blueprint()->mass() : BotNode::legacyMeasures(kind).mass);
        EXPECT_EQ(body->categoryBitMask, kind.index() % 2 == 0 ? 2u : 4u);
        // Both masks are zero, so going by them the body asks for neither collisions nor contact
        // reports. It still carries mass, velocity and turn for other code to read.
        EXPECT_EQ(body->collisionBitMask, 0u);
        EXPECT_EQ(body->contactTestBitMask, 0u);
        EXPECT_EQ(body->linearDamping, 0.85);
        EXPECT_EQ(body->angularDamping, 14);
        EXPECT_EQ(body->friction, 0.2);
        EXPECT_EQ(body->restitution, 0.28);
        EXPECT_FALSE(body->allowsRotation);
        EXPECT_TRUE(body->isDynamic);
        EXPECT_TRUE(body->usesPreciseCollisionDetection);
        // The copy operation inherited from the scene node must throw for a machine instead of
        // returning a partial duplicate.
        EXPECT_THROW(node->copy(), platform::scene::TreeError);
    }
}

TEST(BotNodeConstruction, LegacyMassesAndDetailIsChecked)
{
    EXPECT_EQ(machine(BotKind::kilnjaw)->physicsBody()->mass, 1.2);
    EXPECT_EQ(machine(BotKind::slagbar)->physicsBody()->mass, 1.05);
    EXPECT_EQ(machine(BotKind::wedge)->physicsBody()->mass, 1.2);
    // The threadsafe style runs each death check in a freshly started process, which stays
    // reliable when the test program already has threads. The text "detail" must then appear in
    // the error output of that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (double bad : {0.0, -1.0, notANumber, infinity})
        EXPECT_DEATH(BotNode::make(BotKind::keel, bad, true), "detail");
}

// Steps the weapon `steps` times by `dt`.
void tick(BotNode& node, int steps, double dt = 1.0 / 120, double scale = 1)
{
    for (int i = 0; i < steps; ++i)
        node.tickAttack(dt, true, scale);
}

TEST(BotNodeWeapon, MotorsSpinUpAndDownAtTheirRates)
{
    // The pair holds the charge gained per second while attacking and the charge lost per second
    // afterwards. An empty value marks a machine whose charge no motor drives.
    struct Case {
        BotKind kind;
        std::optional<std::pair<double, double>> rates;
    };
    const Case cases[] = {
        {BotKind::kilnjaw, {{1.85, 0.91}}},   {BotKind::slagbar, {{1.32, 0.72}}},
        {BotKind::keel, {{2.1, 0.96}}},       {BotKind::dropforge, std::nullopt},
        {BotKind::wedge, {{5, 5}}},           {BotKind::brasscap, {{1.05, 0.54}}},
        {BotKind::triarch, {{1.24, 0.68}}},   {BotKind::redshift, {{1.56, 0.78}}},
        {BotKind::splitjaw, {{1.68, 0.84}}},  {BotKind::rivet, {{1.42, 0.76}}},
        {BotKind::sawbridge, {{2.15, 1.1}}},  {BotKind::compass, {{2.35, 1.15}}},
        {BotKind::razorwake, {{1.92, 0.91}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.rawValue()));
        auto node = machine(c.kind);
        node->attacking = true;
        if (!c.rates) {
            // 200 steps are about 1.67 s of attacking, and the charge still has to be exactly 0:
            // dropforge is driven by its hammer phase alone.
            tick(*node, 200);
            EXPECT_EQ(node->attackCharge, 0);
            continue;
        }
        // Half the spin-up time in real time at scale 2 is the whole spin-up in scaled time.
        const double up = 1 / c.rates->first;
        // For kilnjaw the full spin-up takes 1 / 1.85 = 0.541 s. Half of 99.9 % of that at scale 2
        // gives a charge of 0.999, and the next 0.2 % would give 1.001, so the exact 1 shows the
        // clamp.
        node->tickAttack(up * 0.999 / 2, true, 2);
        EXPECT_LT(node->attackCharge, 1);
        node->tickAttack(up * 0.002, true, 1);
        EXPECT_EQ(node->attackCharge, 1);
        node->attacking = false;
        const double down = 1 / c.rates->second;
        // The same trick on the way down: 0.001 of charge is left after this step, and the next
        // one would overshoot to -0.001 but must stop at exactly 0.
        node->tickAttack(down * 0.999, true, 1);
        EXPECT_GT(node->attackCharge, 0);
        node->tickAttack(down * 0.002, true, 1);
        EXPECT_EQ(node->attackCharge, 0);
    }
}

TEST(BotNodeWeapon, BlueprintSpinnersTurnByChargeAndRateAboveTheThreshold)
{
    const std::pair<BotKind, double> spinners[] = {
        {BotKind::brasscap, 10}, {BotKind::triarch, 8},  {BotKind::redshift, 12}, {BotKind::splitjaw, 18},
        {BotKind::rivet, 20},    {BotKind::compass, 22}, {BotKind::razorwake, 14}};
    for (auto [kind, rate] : spinners) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        auto node = machine(kind);
        node->attacking = true;
        node->attackCharge = 0.5;
        node->tickAttack(0.01, true, 1);
        // The charge is read after the step because the angle uses the value that step has already
        // raised. For brasscap, 0.5 + 0.01 × 1.05 = 0.5105, and the angle becomes -0.01 × 0.5105 ×
        // 10 = -0.05105.
        const double charge = node->attackCharge;
        EXPECT_NEAR(node->weaponAngle, -0.01 * charge * rate, 1e-12);
        // The motor's own step moves the rig: every moving part follows the phase.
        node->attackCharge = 0.015;
        // With the attack off, the charge of 0.015 runs down a little but stays above zero. It
        // lies under the turning threshold, so the angle must not move at all.
        node->attacking = false;
        const double before = node->weaponAngle;
        node->tickAttack(0.001, true, 1);
        EXPECT_EQ(node->weaponAngle, before);
        node->attackCharge = 0.8;
        node->attacking = true;
        // A negative step is dropped whole: neither the angle nor the charge runs backwards, even
        // while attacking.
        node->tickAttack(-0.5, true, 1);
        EXPECT_EQ(node->weaponAngle, before);
        EXPECT_EQ(node->attackCharge, 0.8);
    }
}

TEST(BotNodeWeapon, StrokeCyclesRunToTheirEndHoldOneStepAndReset)
{
    struct Case {
        BotKind kind;
        double cycle;
    };
    for (Case c :
         {Case{BotKind::jackknife, 0.72}, Case{BotKind::mandible, 0.8}, Case{BotKind::sawbridge, 1.1}}) {
        SCOPED_TRACE(std::string(c.kind.rawValue()));
        auto node = machine(c.kind);
        const double dt = 0.01;
        node->attacking = true;
        node->tickAttack(dt, true, 1);
        // One attacking step is enough to start a stroke. The attack is switched off at once to
        // show that the stroke then runs to its end by itself.
        node->attacking = false;
        // Starting sets the phase to 1e-6 and the same step adds dt, giving 0.010001. The weapon
        // angle is the share of the cycle done, for jackknife 0.010001 / 0.72, about 0.0139.
        EXPECT_NEAR(node->hammerPhase, dt + 1e-6, 1e-12);
        EXPECT_NEAR(node->weaponAngle, (dt + 1e-6) / c.cycle, 1e-12);
        // Sawbridge is left out because its charge belongs to its saw motor and builds up
        // gradually, while a stroke sets the charge of the other two straight to 1.
        if (c.kind != BotKind::sawbridge) {
            EXPECT_EQ(node->attackCharge, 1);
        }
        int steps = 1;
        // The step limit keeps a stroke that never finishes from hanging the test.
        while (node->hammerPhase < c.cycle && steps < 1000) {
            node->tickAttack(dt, true, 1);
            ++steps;
            EXPECT_GE(node->weaponAngle, 0);
            EXPECT_LE(node->weaponAngle, 1);
        }
        // The last step goes past the cycle, for jackknife to 0.720001 of 0.72, and the angle is
        // held at exactly 1. Only the following step puts the weapon back, so the end of the
        // stroke is seen for one step.
        EXPECT_EQ(node->weaponAngle, 1);
        EXPECT_NEAR(steps * dt, c.cycle, dt + 1e-9);
        node->attackCharge = 0.5;
        node->tickAttack(dt, true, 1);
        EXPECT_EQ(node->hammerPhase, 0);
        EXPECT_EQ(node->weaponAngle, 0);
        if (c.kind == BotKind::sawbridge) {
            // The stroke's reset leaves the saw motor alone, which runs down as usual: 0.5 - 0.01
            // × 1.1 = 0.489.
            EXPECT_NEAR(node->attackCharge, 0.5 - dt * 1.1, 1e-12); // only its motor moves it
        } else {
            EXPECT_EQ(node->attackCharge, 0);
        }
        // A negative step never lengthens the stroke.
        node->attacking = true;
        node->tickAttack(dt, true, 1);
        const double phase = node->hammerPhase;
        node->tickAttack(-dt, true, 1);
        EXPECT_EQ(node->hammerPhase, phase);
    }
}

TEST(BotNodeWeapon, DropforgeSwingsLiveStrictlyInsideItsWindow)
{
    auto node = machine(BotKind::dropforge);
    node->tickAttack(0.01, true, 1);
    // An idle step puts the hammer at its resting angle of -0.9. The swing carries it up to 0.9.
    EXPECT_EQ(node->weaponAngle, -0.9);
    EXPECT_FALSE(node->weaponIsLive());
    node->attacking = true;
    // The starting step sets the swing going and advances it by the same step.
    node->tickAttack(0.001, true, 1);
    // The phase starts at 0.0001 here, not at the 1e-6 of the stroke machines, and the same step
    // adds 0.001.
    EXPECT_NEAR(node->hammerPhase, 0.0011, 1e-15);
    node->attacking = false;
    // The four phases close in on the live window from both sides, between 0.168 and 0.36. The
    // attack is already off, so it is the phase that decides whether the hammer can hit.
    node->hammerPhase = 0.1679;
    EXPECT_FALSE(node->weaponIsLive());
    node->hammerPhase = 0.1681;
    EXPECT_TRUE(node->weaponIsLive());
    node->hammerPhase = 0.3599;
    EXPECT_TRUE(node->weaponIsLive());
    node->hammerPhase = 0.3601;
    EXPECT_FALSE(node->weaponIsLive());
    node->hammerPhase = 0.4;
    // The swing lasts 0.48: this step ends at 0.4799, just short of the top angle, and the next
    // one at 0.4809, which resets phase, angle and charge.
    node->tickAttack(0.0799, true, 1);
    EXPECT_NEAR(node->weaponAngle, 0.9, 1e-3);
    EXPECT_LT(node->weaponAngle, 0.9);
    node->tickAttack(0.001, true, 1);
    EXPECT_EQ(node->hammerPhase, 0);
    EXPECT_EQ(node->weaponAngle, -0.9);
    EXPECT_EQ(node->attackCharge, 0);
    // A negative step can no longer strand the hammer below zero.
    node->hammerPhase = 0.01;
    node->tickAttack(-1, true, 1);
    EXPECT_EQ(node->hammerPhase, 0.01);
}

TEST(BotNodeWeapon, LiveRulesOfTheLegacySpinnersAndTheWedge)
{
    for (BotKind kind : {BotKind::kilnjaw, BotKind::slagbar, BotKind::keel}) {
        auto node = machine(kind);
        node->attacking = true;
        // The limit is strict: a charge of exactly 0.65 is not live, and 0.6501 is. Letting go of
        // the attack ends it at once, whatever charge is left.
        node->attackCharge = 0.65;
        EXPECT_FALSE(node->weaponIsLive());
        node->attackCharge = 0.6501;
        EXPECT_TRUE(node->weaponIsLive());
        node->attacking = false;
        EXPECT_FALSE(node->weaponIsLive());
    }
    auto wedge = machine(BotKind::wedge);
    // The wedge has no charge condition, so the attack flag alone makes it live.
    EXPECT_FALSE(wedge->weaponIsLive());
    wedge->attacking = true;
    EXPECT_TRUE(wedge->weaponIsLive());
    auto brasscap = machine(BotKind::brasscap);
    brasscap->attacking = true;
    brasscap->attackCharge = 0.9;
    // The expected value comes from the mechanism's own rule with the same inputs, so this checks
    // that the node passes them on, not what the rule says.
    EXPECT_EQ(brasscap->weaponIsLive(), BotMechanism(BotMechanism::shellSpinner).isLive(true, 0.9, 0));
}

TEST(BotNodeWeapon, DisabledAndBadStepsChangeNothingButTheLiveFlag)
{
    auto node = machine(BotKind::slagbar);
    node->attacking = true;
    tick(*node, 30);
    // The flag is set by hand so that the disabled step has something to clear. Without this the
    // next expectation could pass for a flag that was never on.
    node->pose.live = true;
    const double charge = node->attackCharge, angle = node->weaponAngle;
    node->tickAttack(0.1, false, 1);
    EXPECT_FALSE(node->pose.live);
    EXPECT_EQ(node->attackCharge, charge);
    EXPECT_EQ(node->weaponAngle, angle);
    EXPECT_EQ(node->toothGhost()->alpha(), 0);
    EXPECT_EQ(node->toothStreak()->alpha(), 0);
    // A scale that is zero, negative or not finite makes the whole step void. Were an infinite one
    // multiplied in, it would spoil charge and angle for good.
    for (double scale : {0.0, -1.0, notANumber, infinity}) {
        node->tickAttack(0.1, true, scale);
        EXPECT_EQ(node->attackCharge, charge);
        EXPECT_EQ(node->weaponAngle, angle);
    }
    node->tickAttack(notANumber, true, 1);
    node->tickAttack(-0.5, true, 1);
    EXPECT_EQ(node->weaponAngle, angle);
    EXPECT_EQ(node->attackCharge, charge);
}

TEST(BotNodeWeapon, KilnjawRecutsItsDrumOnlyWhenThePhaseMoves)
{
    auto node = machine(BotKind::kilnjaw, 2);
    ASSERT_EQ(node->drumTeeth().size(), 3u);
    ASSERT_NE(node->drumRibs(), nullptr);
    ASSERT_EQ(node->drumBands().size(), 3u);
    node->attacking = true;
    tick(*node, 20);
    const double a = node->weaponAngle;
    ASSERT_LT(a, 0);
    // The shape gives its teeth in the machine's frame, while the nodes draw about the drum's
    // centre at (0, 44). The expected points are therefore moved down by 44 and scaled by the
    // detail of 2.
    const PolygonList teeth = KilnjawShape::cuttingPolygons(a);
    for (std::size_t i = 0; i < 3; ++i) {
        Polygon want = teeth[i];
        for (Point& p : want)
            p = {p.x * 2, (p.y - 44) * 2};
        EXPECT_EQ(node->drumTeeth()[i]->path(), ContactGeometry::path(want)) << i;
    }
    // The ribs flatten as the drum rolls, from full height at a cosine of 1 or -1 to 0.35 at 0, so
    // they never collapse to a line.
    EXPECT_NEAR(node->drumRibs()->yScale(), std::abs(std::cos(a)) * 0.65 + 0.35, 1e-12);
    // The three bands sit a third of a turn apart. A band with a negative cosine is on the far
    // side and gets alpha 0, and the height scale has a floor of 0.15 for a band seen edge-on.
    for (int i = 0; i < 3; ++i) {
        const double sn = std::sin(i * 2 * pi / 3 + a), cs = std::cos(i * 2 * pi / 3 + a);
        EXPECT_NEAR(node->drumBands()[i]->position().y, sn * 16, 1e-12);
        EXPECT_NEAR(node->drumBands()[i]->yScale(), std::max(std::abs(cs), 0.15), 1e-12);
        EXPECT_NEAR(node->drumBands()[i]->alpha(), std::max(cs, 0.0) * (node->attackCharge * 0.22 + 0.12),
                    1e-12);
    }
    // This drum rolls by having its teeth recut, so the spin node that other weapons turn must
    // stay at 0. Turning both would show the motion twice.
    EXPECT_EQ(node->weaponSpin()->zRotation(), 0);
    // The revision tells a path that was set again from one left alone, which comparing the
    // outlines could not.
    const auto revision = node->drumTeeth()[0]->revision();
    node->attackCharge = 0.01; // below the threshold: the drum stands still
    node->attacking = false;
    node->tickAttack(1.0 / 120, true, 1);
    EXPECT_EQ(node->drumTeeth()[0]->revision(), revision);
}

TEST(BotNodeWeapon, SlagbarGhostStreakShadowAndTrail)
{
    auto node = machine(BotKind::slagbar, 1.5);
    node->setZRotation(1);
    node->attacking = true;
    node->attackCharge = 0.5;
    const double a0 = node->weaponAngle;
    node->tickAttack(0.01, true, 1);
    // The angle falls as the bar turns, so the old angle minus the new one is positive. The ghost
    // is turned back by that amount, at most 0.35 rad, and so trails behind the tooth.
    const double charge = node->attackCharge, delta = a0 - node->weaponAngle;
    EXPECT_NEAR(node->toothGhost()->alpha(), charge * 0.18, 1e-12);
    EXPECT_NEAR(node->toothGhost()->zRotation(), std::clamp(delta, -0.35, 0.35), 1e-12);
    EXPECT_NEAR(node->toothStreak()->alpha(), charge * 0.35, 1e-12);
    EXPECT_EQ(node->weaponSpin()->zRotation(), node->weaponAngle);
    const Point spin = node->weaponSpin()->position();
    for (double h : {0.0, pi / 2, 1.0}) {
        node->setZRotation(h);
        node->tickAttack(0.01, true, 1);
        const double d = 1.5;
        // The shadow's offset is (2, -3) times the detail in the world, here (3, -4.5), turned
        // back by the heading into the node's frame. At heading 0 it is (3, -4.5) and at π/2 it is
        // (-4.5, -3), so the shadow falls the same way on screen however the machine faces.
        EXPECT_NEAR(node->weaponShadow()->position().x, spin.x + 2 * d * std::cos(h) - 3 * d * std::sin(h),
                    1e-12);
        EXPECT_NEAR(node->weaponShadow()->position().y, spin.y - 3 * d * std::cos(h) - 2 * d * std::sin(h),
                    1e-12);
        EXPECT_EQ(node->weaponShadow()->zRotation(), node->weaponSpin()->zRotation());
    }
    // Ghost and streak are motion effects and must go out under reduced motion even though the
    // weapon keeps turning.
    MotionSettings::setReduceMotion(true);
    node->tickAttack(0.01, true, 1);
    EXPECT_EQ(node->toothGhost()->alpha(), 0);
    EXPECT_EQ(node->toothStreak()->alpha(), 0);
    MotionSettings::setReduceMotion(false);
}

TEST(BotNodeWeapon, TrailShowsOnlyAModerateTurn)
{
    auto node = machine(BotKind::keel);
    ASSERT_NE(node->weaponTrail(), nullptr);
    node->attacking = true;
    node->attackCharge = 0.5;
    const double a0 = node->weaponAngle;
    node->tickAttack(0.01, true, 1);
    const double delta = std::abs(node->weaponAngle - a0);
    EXPECT_FALSE(node->weaponTrail()->isHidden());
    // The trail lies where the weapon was before the step. Its alpha grows with the turn and
    // reaches its cap of 0.22 at a turn of 0.1 rad.
    EXPECT_EQ(node->weaponTrail()->zRotation(), a0);
    EXPECT_NEAR(node->weaponTrail()->alpha(), std::min(delta * 2.2, 0.22), 1e-12);
    MotionSettings::setReduceMotion(true);
    node->tickAttack(0.01, true, 1);
    EXPECT_TRUE(node->weaponTrail()->isHidden());
    // Reduced motion must be off again before the large step below, or the trail would be hidden
    // for the wrong reason.
    MotionSettings::setReduceMotion(false);
    node->tickAttack(0.2, true, 1); // above 0.5 rad in one step
    EXPECT_TRUE(node->weaponTrail()->isHidden());
    node->tickAttack(0.01, true, 1);
    // A hidden trail is not lost: the next ordinary step shows it again, which also readies the
    // negative step that follows.
    EXPECT_FALSE(node->weaponTrail()->isHidden());
    node->tickAttack(-0.01, true, 1);
    EXPECT_TRUE(node->weaponTrail()->isHidden());
    node->attackCharge = 0;
    node->attacking = false;
    node->tickAttack(0.01, true, 1);
    EXPECT_TRUE(node->weaponTrail()->isHidden());
}

TEST(BotNodeMeasures, LegacyTablesAndBlueprintsScaleWithDetail)
{
    struct Case {
        BotKind kind;
        double touch, weapon, width, height;
    };
    // The measures are in the machine's own units and are multiplied by the detail: slagbar's
    // shadow width of 92 becomes 138 at 1.5 and 276 at 3.
    const Case cases[] = {{BotKind::kilnjaw, 30, 58, 86, 52},
                          {BotKind::slagbar, 36, 58, 92, 48},
                          {BotKind::keel, 28, 53, 70, 64},
                          {BotKind::dropforge, 32, 48, 78, 70},
                          {BotKind::wedge, 34, 30, 84, 56}};
    for (double d : {1.5, 3.0})
        for (const Case& c : cases) {
            auto node = machine(c.kind, d);
            EXPECT_EQ(node->touchReach(), c.touch * d);
            EXPECT_EQ(node->weaponReach(), c.weapon * d);
            EXPECT_EQ(node->contactShadowSize().width, c.width * d);
            EXPECT_EQ(node->contactShadowSize().height, c.height * d);
        }
    // A plain number here guards the table itself: 30 × 3 = 90, with no formula shared with the
    // code under test.
    EXPECT_EQ(machine(BotKind::wedge, 3)->weaponReach(), 90);
    auto compass = machine(BotKind::compass, 2);
    const BotBlueprint& b = *BotKind(BotKind::compass).blueprint();
    EXPECT_EQ(compass->touchReach(), b.touchReach() * 2);
    EXPECT_EQ(compass->weaponReach(), b.weaponSweepRadius() * 2);
    EXPECT_EQ(compass->contactShadowSize().width, b.contactShadowSize().width * 2);
}

TEST(BotNodeConstruction, SurfaceArmourWearPanelsAndLitMetal)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        auto node = machine(kind);
        ASSERT_NE(node->surfaceDetail(), nullptr);
        EXPECT_EQ(node->surfaceDetail()->name(), "surface-detail");
        // The surface layer must lie above the armour it covers. Older machines use 3.1, a
        // blueprint without armour 3.05, and any other blueprint 0.05 above its highest armour
        // part, so armour at 3 and 4 gives 4.05.
        double z = 3.1;
        if (const BotBlueprint* b = kind.blueprint()) {
            const auto armor = b->armorParts();
            z = 3.05;
            if (!armor.empty()) {
                // The search starts from a real part, not from 3.05, so that armour lying wholly
                // below that height still decides the result.
                z = armor.front().zPosition;
                for (const BotPartSpec& part : armor)
                    z = std::max(z, part.zPosition);
                z += 0.05;
            }
        }
        EXPECT_EQ(node->surfaceDetail()->zPosition(), z);
        // The node's stored list must match a fresh search by name, in the same order. A panel
        // added after the list was gathered would show up here.
        EXPECT_EQ(node->wearPanels(), node->childNodes("//ablative-*"));
        EXPECT_EQ(node->litMaterials(), MetalFace::lightingNodes(*node));
        ASSERT_NE(node->hitPresentation(), nullptr);
        EXPECT_EQ(node->hitPresentation()->zPosition(), 40);
        EXPECT_EQ(node->childNode("hit-presentation"), node->hitPresentation());
    }
}

TEST(BotNodeConstruction, ArmourHullsAreTheBlueprintHullsThatAreArmourPolygons)
{
    // At detail 1 the blueprint's polygons and the node's paths have the same size, so the hulls
    // can be used without scaling.
    auto node = machine(BotKind::mandible, 1);
    const BotBlueprint& b = *node->blueprint();
    PolygonList armor;
    for (const BotPartSpec& part : b.armorParts())
        for (const Polygon& polygon : part.polygonsAt(0))
            armor.push_back(polygon);
    std::vector<Path> want;
    // The hulls of the wheels stand at the end of the list and are left out: with 5 hulls and 2
    // wheels, i runs from 0 to 2. Adding on the left avoids an unsigned subtraction that would
    // wrap if there were more wheels than hulls.
    for (std::size_t i = 0; i + b.wheels().size() < b.hulls().size(); ++i)
        if (std::find(armor.begin(), armor.end(), b.hulls()[i]) != armor.end())
            want.push_back(ContactGeometry::path(b.hulls()[i]));
    // Without this check, two empty lists would give equal paths and the test would prove nothing.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(node->shieldRim()->path(), node->shieldRimPath(want));
    EXPECT_EQ(node->shieldGlyph()->path(), node->shieldGlyphPath(want));
}

TEST(BotNodeConstruction, PrimaryDamageLayerAndBrasscapsInsetLimit)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        auto node = machine(kind, 2);
        SurfaceRig* layer = BotSurfaceArt::surfaceLayer(*node->surfaceDetail());
        ASSERT_NE(layer, nullptr);
        if (kind != BotKind::brasscap) {
            // Only brasscap has a shell spinning over its hull that limits the inset, so any value
            // on another machine is wrong.
            EXPECT_EQ(layer->primaryDamageInsetLimit, std::nullopt);
            continue;
        }
        // The shell's clearance from the hull's outline, found by walking the outline finely.
        const BotBlueprint& b = *node->blueprint();
        const Polygon& hull = b.hulls().front();
        const auto armor = b.armorParts();
        double base = 0;
        std::string baseID;
        // Finds the armour part drawn with exactly the outline of the first hull. Testing for an
        // empty name keeps the first match if several parts share that outline.
        for (const BotPartSpec& part : armor)
            for (const Polygon& polygon : part.polygonsAt(0))
                if (polygon == hull && baseID.empty()) base = part.zPosition, baseID = part.id;
        std::optional<double> want;
        for (const BotPartSpec& part : armor) {
            // Only a part that lies above the base and spins can sweep over the wear, so fixed
            // plates and anything below are passed over.
            if (part.zPosition <= base || part.motion.kind() != BotPartMotion::Kind::spin) continue;
            double nearest = 1e9, reach = 0;
            for (std::size_t i = 0; i < hull.size(); ++i)
                for (int k = 0; k <= 2000; ++k) {
                    const Point a = hull[i], c = hull[(i + 1) % hull.size()];
                    const Point p{a.x + (c.x - a.x) * k / 2000, a.y + (c.y - a.y) * k / 2000};
                    nearest = std::min(nearest, std::hypot(p.x - part.pivot.x, p.y - part.pivot.y));
                }
            // The part's points are measured from its own pivot, so the largest distance from the
            // origin is the radius it sweeps at any angle.
            for (const Polygon& polygon : part.polygons)
                for (Point p : polygon)
                    reach = std::max(reach, std::hypot(p.x, p.y));
            // The limit is half the free ring between sweep and outline, times the detail of 2, so
            // a gap of 3 units gives 3 points. The tightest part wins, and one that reaches past
            // the outline sets no limit.
            if (nearest - reach > 0) want = std::min(want.value_or(1e9), 0.5 * 2 * (nearest - reach));
        }
        ASSERT_TRUE(want.has_value());
        ASSERT_TRUE(layer->primaryDamageInsetLimit.has_value());
        // The tolerance is wide because sampled points can only come close to the nearest spot on
        // the outline, which makes the expected distance slightly too long.
        EXPECT_NEAR(*layer->primaryDamageInsetLimit, *want, 1e-3);
        // The wear crop now sits on the surface node, just above the found part's plates.
        auto mounted = node->surfaceDetail()->childNode("surface-damage");
        ASSERT_NE(mounted, nullptr);
        const NodePtr& partNode = node->partNodes().at(baseID);
        double plateZ = -1e9;
        for (const NodePtr& child : partNode->children())
            if (child->is<WorldLitPlate>()) plateZ = std::max(plateZ, child->zPosition());
        // The crop hangs under the surface node but must lie just above the plates of another
        // part. Both heights are therefore taken from the machine, and the surface node's own is
        // subtracted: plates at 0.2 in a part at 3, with the surface at 4.05, give -0.8.
        EXPECT_NEAR(mounted->zPosition(),
                    partNode->zPosition() + plateZ + 0.05 - node->surfaceDetail()->zPosition(), 1e-12);
    }
}

TEST(BotNodePresentation, LitMetalFollowsItsWorldRotation)
{
    int plates = 0, caps = 0;
    for (BotKind kind : {BotKind::brasscap, BotKind::slagbar, BotKind::keel}) {
        auto node = machine(kind);
        auto parent = Node::make();
        parent->addChild(node);
        node->setZRotation(0.4);
        // The machine is turned by 0.4 inside a parent turned by 0.3, so a lit part that used only
        // its local angle would be off by at least the parent's share.
        parent->setZRotation(0.3);
        node->attacking = true;
        for (int i = 0; i < 10; ++i)
            node->tickAttack(1.0 / 120, true, 1);
        // A step of zero seconds brings the lighting up to date after the weapon has turned,
        // without adding motion of its own.
        node->advance(0);
        for (const NodePtr& lit : node->litMaterials()) {
            if (auto* plate = lit->as<WorldLitPlate>()) {
                ++plates;
                EXPECT_NEAR(plate->lightHeading(), plate->worldRotation(), 1e-12);
            } else if (auto* cap = lit->as<WorldLitCap>()) {
                ++caps;
                // The cap keeps its heading in a single-precision uniform, hence the wider
                // tolerance than for the plates.
                EXPECT_NEAR(cap->headingUniform()->floatValue(), cap->worldRotation(), 1e-6);
            }
        }
    }
    // The checks above sit inside a loop and two casts, so these counts make sure that both kinds
    // of lit part were really met.
    EXPECT_GT(plates, 0);
    EXPECT_GT(caps, 0);
}

TEST(BotNodeConstruction, ChassisPathsAndExtent)
{
    auto compass = machine(BotKind::compass, 2);
    const BotBlueprint& b = *compass->blueprint();
    const auto paths = compass->chassisPaths();
    ASSERT_EQ(paths.size(), b.hulls().size());
    // The chassis paths are the blueprint's hulls scaled by the detail about the machine's centre.
    // The last hull is compared, where an error in order or count would show.
    EXPECT_EQ(paths.back(), ContactGeometry::path(b.hulls().back())
                                .transformed(platform::geometry::AffineTransform::scale(2, 2)));
    auto slagbar = machine(BotKind::slagbar, 1.5);
    EXPECT_GT(slagbar->chassisExtent().minX(), -40 * 1.5);
    EXPECT_FALSE(slagbar->chassisExtent().isNull());
}

// Presentation step ----------------------------------------------------------------------------

TEST(BotNodePresentation, FlashStrengthFadeAndHeal)
{
    auto node = machine(BotKind::keel);
    node->hp = 90;
    node->showHitFlash(std::nullopt, std::nullopt, 10, std::nullopt);
    // The strength is 0.6 plus 0.02 for each point of damage, at most 1: 10 gives 0.8, and the 22
    // further down would give 1.04 and is cut to 1.
    EXPECT_NEAR(node->flashStrength(), 0.8, 1e-12);
    EXPECT_FALSE(node->flashOutline()->isHidden());
    EXPECT_TRUE(node->flashContact()->isHidden());
    EXPECT_EQ(node->flashRemaining(), 0.22);
    // The flash lasts 0.22 s and fades over its last 0.14 s. After 0.08 s it is still at full
    // strength, and 0.07 s later it is halfway down, at 0.4.
    node->advance(0.08);
    EXPECT_NEAR(node->flashOutline()->alpha(), 0.8, 1e-12);
    node->advance(0.07);
    EXPECT_NEAR(node->flashOutline()->alpha(), 0.07 / 0.14 * 0.8, 1e-9);
    node->advance(0.1);
    EXPECT_TRUE(node->flashOutline()->isHidden());

    node->showHitFlash(std::nullopt, std::nullopt, 1, 22.0);
    EXPECT_EQ(node->flashStrength(), 1);
    // The fourth argument replaces the third as the damage when it is a finite number. Here it is
    // not, so the 5 counts and gives 0.7. With both unusable, the base of 0.6 remains.
    node->showHitFlash(std::nullopt, std::nullopt, 5, notANumber);
    EXPECT_NEAR(node->flashStrength(), 0.7, 1e-12);
    node->showHitFlash(std::nullopt, std::nullopt, notANumber, std::nullopt);
    EXPECT_NEAR(node->flashStrength(), 0.6, 1e-12);
    node->hp = 100;
    // Hit points above the 90 of the flash mean the machine was healed or restarted, and that ends
    // the flash at once, even in a step of zero seconds.
    node->advance(0);
    EXPECT_EQ(node->flashRemaining(), 0);
    EXPECT_TRUE(node->flashOutline()->isHidden());

    MotionSettings::setReduceMotion(true);
    node->showHitFlash(std::nullopt, std::nullopt, 5, std::nullopt);
    EXPECT_EQ(node->flashRemaining(), 0.18);
    MotionSettings::setReduceMotion(false);
}

TEST(BotNodePresentation, GlintLandsAtTheTurnedLocalPoint)
{
    auto node = machine(BotKind::slagbar);
    node->setPosition({100, 50});
    node->setZRotation(pi / 2);
    node->showHitFlash(Point{100, 70}, Vector{0, 1}, 4, std::nullopt);
    EXPECT_FALSE(node->flashContact()->isHidden());
    // The hit lies 20 points above the machine in the world. Turned back by the quarter turn, that
    // is 20 along the machine's own x axis.
    EXPECT_NEAR(node->flashContact()->position().x, 20, 1e-12);
    EXPECT_NEAR(node->flashContact()->position().y, 0, 1e-12);
    // A point with one bad coordinate is refused whole: the glint hides and returns to the origin,
    // so no NaN stays behind in the scene.
    node->showHitFlash(Point{notANumber, 0}, std::nullopt, 4, std::nullopt);
    EXPECT_TRUE(node->flashContact()->isHidden());
    EXPECT_EQ(node->flashContact()->position(), (Point{0, 0}));
}

TEST(BotNodePresentation, ShieldOpacity)
{
    auto node = machine(BotKind::brasscap);
    struct Case {
        double seconds, alpha;
    };
    // The shield is at its full 0.8 while a second or more is left, and dimmer in its last second,
    // 0.525 at half. An expired or unusable time hides it altogether.
    for (Case c : {Case{0.5, 0.525}, Case{1, 0.8}, Case{3, 0.8}, Case{0, 0}, Case{notANumber, 0}}) {
        node->resources.shieldRemaining = c.seconds;
        node->advance(0);
        EXPECT_NEAR(node->shieldAlpha(), c.alpha, 1e-12) << c.seconds;
        EXPECT_EQ(node->shieldRim()->isHidden(), c.alpha == 0);
        EXPECT_EQ(node->shieldGlyph()->isHidden(), c.alpha == 0);
        if (c.alpha > 0) {
            EXPECT_NEAR(node->shieldRim()->alpha(), c.alpha, 1e-12);
        }
    }
    // An unchanged opacity is not applied again.
    node->resources.shieldRemaining = 1;
    node->advance(0);
    // The odd value is a marker: if the next advance wrote the alpha again, it would read 0.8.
    node->shieldRim()->setAlpha(0.123);
    node->advance(0);
    EXPECT_EQ(node->shieldRim()->alpha(), 0.123);
}

TEST(BotNodePresentation, RimAndGlyphPaths)
{
    auto node = machine(BotKind::jackknife, 1);
    const Path square = Path::rect({0, 0, 40, 40});
    const Path rim = node->shieldRimPath(std::span(&square, 1));
    // The rim runs 2.4 inside the outline on all sides, so the 40-wide square leaves a box of 40 -
    // 4.8 = 35.2.
    drawing_test::expectRect(rim.boundingBox(), {2.4, 2.4, 35.2, 35.2}, 1e-9);
    // Dashes 4 on and 3 off round a perimeter of 140.8: 21 dashes and a last part dash.
    EXPECT_EQ(rim.flattened().size(), 21u);
    // Nothing fits on the lowest row, and on the second the notch at the lower right rules out
    // the middle: the glyph goes to the second row, left of the middle.
    Path stepped;
    const Point outline[] = {{0, 0}, {1, 0}, {1, 6}, {20, 6}, {20, 11}, {40, 11}, {40, 40}, {0, 40}};
    stepped.addLines(outline);
    stepped.close();
    const Path glyph = node->shieldGlyphPath(std::span(&stepped, 1));
    ASSERT_FALSE(glyph.isEmpty());
    drawing_test::expectRect(glyph.boundingBox(), {10, 12, 8, 9});
    // The glyph is 8 wide, which on a plate of 9 leaves half a unit on either side. That does not
    // count as a fit, and the path comes back empty instead of overlapping the edge.
    const Path tiny = Path::rect({0, 0, 9, 30});
    EXPECT_TRUE(node->shieldGlyphPath(std::span(&tiny, 1)).isEmpty());
}

TEST(BotNodePresentation, VisualMotionAndTreadStripes)
{
    auto node = machine(BotKind::kilnjaw);
    ASSERT_FALSE(node->treadRigs().empty());
    node->setPosition({0, 0});
    node->setZRotation(3.1);
    node->advance(0);
    EXPECT_EQ(node->visualPosition(), (Point{0, 0}));
    node->setPosition({1, 2});
    node->setZRotation(-3.1);
    node->advance(0.01);
    // From 3.1 to -3.1 the short way round crosses π, a turn of about 0.083 and not -6.2. The
    // forward distance uses the heading halfway, here π, where the move of (1, 2) comes to -2: the
    // machine rolled backwards.
    const double dh = 2 * pi - 6.2, m = 3.1 + dh / 2;
    EXPECT_NEAR(node->visualMotion().headingDelta, dh, 1e-12);
    EXPECT_NEAR(node->visualMotion().forwardDistance, 2 * std::cos(m) - 1 * std::sin(m), 1e-12);
    for (const TreadRig& tread : node->treadRigs()) {
        // A tread away from the centre also covers the turn: at x = 20 it travels -2 + 0.083 × 20,
        // about -0.34, and a tread on the other side goes further back.
        const double travel = node->visualMotion().forwardDistance + dh * tread.center.x;
        EXPECT_NEAR(tread.travel, travel, 1e-12);
        const double n = double(tread.stripes.size());
        for (std::size_t j = 0; j < tread.stripes.size(); ++j) {
            const double along = travel + tread.span * double(j) / n;
            // The second fmod brings a backward travel into range, since the first keeps its sign.
            // With a span of 10, -3 becomes 7 and the stripe stands at 2 from the middle.
            EXPECT_NEAR(tread.stripes[j]->position().y,
                        std::fmod(std::fmod(along, tread.span) + tread.span, tread.span) - tread.span / 2,
                        1e-9);
        }
    }
    // dt 0 records the sample without motion; a jump after a reset shows none either.
    node->setPosition({50, 50});
    node->advance(0);
    EXPECT_EQ(node->visualMotion(), BotVisualMotion{});
    EXPECT_EQ(node->visualPosition(), (Point{50, 50}));
    node->setPosition({500, 500});
    node->resetVisualMotion();
    node->advance(0.01);
    EXPECT_EQ(node->visualMotion().forwardDistance, 0);
    // A bad frame gives no motion and leaves the treads finite.
    node->setPosition({notANumber, 0});
    node->advance(0.01);
    node->setPosition({0, 0});
    // The frame after the bad one is checked too, because its motion would be measured from the
    // NaN position if that had been kept as the last sample.
    node->advance(0.01);
    for (const TreadRig& tread : node->treadRigs())
        EXPECT_TRUE(std::isfinite(tread.travel));
    // Screen hosts stay upright.
    node->setZRotation(0.7);
    node->advance(0);
    for (const NodePtr& host : node->screenHosts())
        EXPECT_EQ(host->zRotation(), -0.7);
}

using botnode_test::snapshotOf;

TEST(BotNodeMechanics, FilterLiftAndRounds)
{
    auto node = machine(BotKind::rivet, 1.5, false);
    CombatantSystemsSnapshot s = snapshotOf(*node);
    s.height = 2;
    CombatantSystemsSnapshot other = s;
    other.slot = CombatantSlot::player;
    node->applyMechanics(other, 1);
    // The rival's node was handed the player's snapshot and must ignore it. The round number,
    // still unset, shows that nothing was taken in.
    EXPECT_EQ(node->presentationRoundID(), std::nullopt);
    other = s;
    other.kind = BotKind::compass;
    node->applyMechanics(other, 1);
    EXPECT_EQ(node->lift(), 0);
    struct Case {
        double height, lift;
    };
    // A height that is negative or not finite counts as standing on the ground. Infinity becomes 0
    // as well, where a mere lower limit would have let it through.
    for (Case c : {Case{2, 2}, Case{0, 0}, Case{-3, 0}, Case{notANumber, 0}, Case{infinity, 0}}) {
        s.height = c.height;
        node->applyMechanics(s, 1);
        EXPECT_EQ(node->lift(), c.lift);
        EXPECT_EQ(node->airborne(), c.lift > 0);
        // The offset (0.6, -0.8) has length 1, so the shadow moves away by exactly the lift: 2
        // gives (1.2, -1.6).
        EXPECT_EQ(node->groundShadowOffset(), (Point{0.6 * c.lift, -0.8 * c.lift}));
    }
    // A new round restarts the stripes.
    TreadRig& tread = const_cast<TreadRig&>(node->treadRigs().front());
    // The travel is planted straight into the tread, so the reset is tested without having to
    // drive the machine first.
    tread.travel = 5;
    // Only the round number differs from the last call, so that alone must put the stripes back at
    // even distances from the lower end.
    node->applyMechanics(s, 2);
    EXPECT_EQ(node->treadRigs().front().travel, 0);
    const double n = double(tread.stripes.size());
    for (std::size_t j = 0; j < tread.stripes.size(); ++j)
        EXPECT_NEAR(tread.stripes[j]->position().y, tread.span * double(j) / n - tread.span / 2, 1e-12);
}

TEST(BotNodeMechanics, WheelsDetachmentsSeizedWeaponAndNozzle)
{
    auto node = machine(BotKind::splitjaw);
    CombatantSystemsSnapshot s = snapshotOf(*node);
    ASSERT_EQ(s.wheels.size(), 2u);
    const auto& treads = node->treadRigs();
    node->applyMechanics(s, 1);
    EXPECT_TRUE(treads[0].damage->isHidden());
    s.wheels[0].condition = WheelCondition::worn;
    s.wheels[1].condition = WheelCondition::jammed;
    node->applyMechanics(s, 1);
    EXPECT_FALSE(treads[0].damage->isHidden());
    // A worn wheel shows its damage mark at 0.65 and a jammed one at full strength.
    EXPECT_EQ(treads[0].damage->alpha(), 0.65);
    EXPECT_FALSE(treads[1].damage->isHidden());
    EXPECT_EQ(treads[1].damage->alpha(), 1);
    s.wheels[1].condition = WheelCondition::detached;
    s.hostAttached = s.portAttached = true;
    s.portOperable = false;
    node->applyMechanics(s, 1);
    // A wheel that is gone shows no damage mark either, since the mark would float where the wheel
    // was. The other wheel must stay visible.
    EXPECT_TRUE(treads[1].damage->isHidden());
    for (const NodePtr& root : treads[1].roots)
        EXPECT_TRUE(root->isHidden());
    EXPECT_FALSE(treads[0].roots.front()->isHidden());
    ASSERT_NE(node->flameNozzle(), nullptr);
    EXPECT_FALSE(node->flameNozzle()->isHidden());
    // The nozzle is still attached and so stays visible, and only its dark fill tells that it no
    // longer works.
    EXPECT_EQ(node->flameNozzle()->fillColor(), Palette::barDark());

    // The same snapshot again changes nothing.
    const auto maskRevision = node->hitMask()->revision();
    const auto nozzleRevision = node->flameNozzle()->revision();
    node->applyMechanics(s, 1);
    EXPECT_EQ(node->hitMask()->revision(), maskRevision);
    EXPECT_EQ(node->flameNozzle()->revision(), nozzleRevision);

    // The primary and a wheel come off: exactly their owned part nodes hide and the mask loses
    // the wheel's hull.
    const BotDamageGeometry& geometry = BotDamageGeometry::of(BotKind::splitjaw);
    const BotDamageComponent& primary = geometry.primary();
    s.detachedComponentIDs = {primary.id, treads[1].id};
    const Path before = node->hitMask()->path();
    node->applyMechanics(s, 1);
    // The expected set joins the parts owned by the primary with those owned by the lost wheel. A
    // part that belongs to neither has to stay visible, so hiding too much fails as well.
    std::vector<BotDamagePartRef> owned = primary.ownedPartRefs;
    for (const BotDamageComponent& wheel : geometry.wheels())
        if (wheel.id == treads[1].id)
            owned.insert(owned.end(), wheel.ownedPartRefs.begin(), wheel.ownedPartRefs.end());
    for (const auto& [ref, nodes] : node->polygonNodes()) {
        const bool gone = std::find(owned.begin(), owned.end(), ref) != owned.end();
        for (const NodePtr& n : nodes)
            EXPECT_EQ(n->isHidden(), gone) << ref.partID;
    }
    EXPECT_NE(node->hitMask()->path(), before);
    // Taking hulls away can only shrink the box round the mask or leave it as it was, when the
    // lost hull lay inside. The small allowance covers rounding.
    EXPECT_LT(node->hitMask()->path().boundingBox().width() * node->hitMask()->path().boundingBox().height(),
              before.boundingBox().width() * before.boundingBox().height() + 1e-9);
    // The flash is drawn along the hit mask, so after a detachment it must not light up the
    // missing wheel.
    EXPECT_EQ(node->flashOutline()->path(), node->hitMask()->path());
    for (const auto& mark : node->primaryFailureMarks())
        EXPECT_TRUE(mark->isHidden());

    // Failed but attached: marks show and the weapon is posed once per new phase.
    s.detachedComponentIDs.clear();
    s.primaryOperational = false;
    s.failedPhase = 1.2;
    node->applyMechanics(s, 1);
    EXPECT_FALSE(node->primaryFailureMarks().empty());
    for (const auto& mark : node->primaryFailureMarks())
        EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(node->presentedFailedPhase(), 1.2);
    s.failedPhase = notANumber;
    node->applyMechanics(s, 1);
    // An unusable phase is skipped and the weapon stays posed at the last good one.
    EXPECT_EQ(node->presentedFailedPhase(), 1.2);
    s.portOperable = true;
    s.portAttached = false;
    node->applyMechanics(s, 1);
    EXPECT_TRUE(node->flameNozzle()->isHidden());
    // Visibility and colour follow separate flags: the port works again, so the fill is back to
    // normal, while its loss hides the nozzle.
    EXPECT_EQ(node->flameNozzle()->fillColor(), Palette::titanium());
}

TEST(BotNodeMechanics, SeizedMarksFollowThePrimaryZones)
{
    for (BotKind kind : BotKind::allCases()) {
        auto node = machine(kind);
        const BotDamageComponent& primary = BotDamageGeometry::of(kind).primary();
        // Marks exist only where the primary component is an actuator that can seize. For other
        // roles the list is empty, not merely hidden.
        if (primary.role != BotDamageRole::primaryActuator) {
            EXPECT_TRUE(node->primaryFailureMarks().empty()) << kind.rawValue();
            continue;
        }
        ASSERT_EQ(node->primaryFailureMarks().size(), primary.zones.size()) << kind.rawValue();
        for (std::size_t i = 0; i < primary.zones.size(); ++i) {
            const BotDamageZone& zone = primary.zones[i];
            const auto& mark = node->primaryFailureMarks()[i];
            EXPECT_EQ(mark->name(), "seized-material-" + zone.id);
            // A mark lies 0.2 above the part its zone comes from. A zone without a source part, or
            // whose part has no node, uses the fixed height of 6.2.
            double z = 6.2;
            if (zone.sourcePart && node->partNodes().contains(zone.sourcePart->partID))
                z = node->partNodes().at(zone.sourcePart->partID)->zPosition() + 0.2;
            EXPECT_EQ(mark->zPosition(), z);
            if (zone.shape.kind == BotDamageShape::Kind::ellipse && !zone.clipPolygon) {
                // An unclipped ellipse is drawn as a 48-point polygon. A clipped one can end up
                // with another number of points, so it is not counted.
                EXPECT_EQ(ContactGeometry::vertices(mark->path()).size(), 48u);
            }
        }
    }
    EXPECT_TRUE(machine(BotKind::wedge)->primaryFailureMarks().empty());
}

TEST(BotNodeMechanics, LegacyMachinesKeepTheirFullMask)
{
    auto node = machine(BotKind::slagbar);
    CombatantSystemsSnapshot s = snapshotOf(*node);
    const Path mask = node->hitMask()->path();
    // Slagbar has no blueprint, so even losing its primary leaves the mask whole, unlike splitjaw
    // above, where the mask changes.
    s.detachedComponentIDs = {BotDamageGeometry::of(BotKind::slagbar).primary().id};
    node->applyMechanics(s, 1);
    EXPECT_EQ(node->hitMask()->path(), mask);
}

TEST(BotNodeReset, ResetAttackRestsTheWeaponAndRecapturesThePose)
{
    auto node = machine(BotKind::keel);
    node->setPosition({30, 40});
    node->setZRotation(0.5);
    node->attacking = true;
    // 60 steps are half a second, enough for keel's 2.1 per second to reach full charge, so the
    // reset starts from a spinning weapon.
    tick(*node, 60);
    node->hp = 70;
    node->showHitFlash(std::nullopt, std::nullopt, 30, std::nullopt);
    node->lastWeaponTime = 12;
    node->resetAttack();
    EXPECT_FALSE(node->attacking);
    EXPECT_EQ(node->attackCharge, 0);
    EXPECT_EQ(node->weaponAngle, 0);
    EXPECT_EQ(node->lastWeaponTime, -10);
    EXPECT_EQ(node->weaponSpin()->zRotation(), 0);
    EXPECT_TRUE(node->flashOutline()->isHidden());
    // The flash's reference is set to the present 70 hit points, not to 100, so a later comparison
    // starts from the machine as it is.
    EXPECT_EQ(node->lastFlashHP(), 70);
    // The pose is taken again from where the machine stands now, with the weapon at rest and not
    // live. Leaving the old one would give the next hit test a weapon that is still turning.
    EXPECT_EQ(node->pose, (WeaponPose{BotKind::keel, {30, 40}, 0.5, 0, false, 1.5}));
}

// A rig that records what it is asked to do.
class RecordingRig : public MachineRig {
public:
    struct Pose {
        double heading, phase, cycle, motion, height;
        bool force;
    };
    std::vector<Pose> poses;
    std::vector<std::optional<std::string>> finishes;
    int damages = 0;
    void pose(double h, double p, double c, double m, double height, bool force) override
    {
        poses.push_back({h, p, c, m, height, force});
    }
    void damage(const std::unordered_set<std::string>&, double) override { ++damages; }
    void finish(std::optional<std::string_view> id) override
    {
        // The name arrives as a view that may not outlive the call, so it is copied before it is
        // kept.
        finishes.push_back(id ? std::optional<std::string>(std::string(*id)) : std::nullopt);
    }
    Rect projectedBounds() const override { return {0, 0, 1, 1}; }
};

TEST(BotNodeRig, ARigHidesTheDrawingAndFollowsTheNode)
{
    std::shared_ptr<RecordingRig> rig;
    MachineRig::setFactory([&](BotKind, double) { return rig = std::make_shared<RecordingRig>(); });
    auto node = machine(BotKind::compass);
    // The factory is removed as soon as the machine is built: it refers to a local variable of
    // this test, and later machines must not call it.
    MachineRig::setFactory({});
    ASSERT_EQ(node->rig3D(), rig);
    ASSERT_EQ(rig->poses.size(), 1u);
    // Construction poses the rig once and leaves it to the rig whether to redraw, since nothing is
    // forced.
    EXPECT_FALSE(rig->poses[0].force);
    auto parts = node->childNode("mechanical-parts");
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->isHidden());
    // The drawing is hidden as one group and not removed, so code that looks for its parts by name
    // still finds them below it.
    ASSERT_EQ(node->children().size(), 3u);
    EXPECT_EQ(node->children()[0]->name(), "hit-presentation");
    EXPECT_NE(parts->childNode("surface-detail"), nullptr);

    // With a body the heading waits for the presentation step; without one it re-poses at once.
    node->setZRotation(0.3);
    EXPECT_EQ(rig->poses.size(), 1u);
    node->setPosition({0, 0});
    node->advance(0);
    node->setPosition({3, 4});
    node->advance(0.01);
    ASSERT_EQ(rig->poses.size(), 3u);
    // The motion handed to the rig is the forward part of the move, divided by the detail to get
    // machine units: (4 cos 0.3 - 3 sin 0.3) / 1.5, about 1.96.
    EXPECT_NEAR(rig->poses[2].motion, (4 * std::cos(0.3) - 3 * std::sin(0.3)) / 1.5, 1e-12);
    EXPECT_EQ(rig->damages, 2);
    node->setPhysicsBody(std::nullopt);
    node->setZRotation(0.6);
    ASSERT_EQ(rig->poses.size(), 4u);
    // Without a body the turn reaches the rig at once, and the pose is forced so that the new
    // heading is drawn without waiting for a presentation step.
    EXPECT_TRUE(rig->poses[3].force);
    EXPECT_EQ(rig->poses[3].heading, 0.6);

    BotSurfaceArt::applyFinish(*node, "furnace-copper");
    ASSERT_EQ(rig->finishes.size(), 1u);
    EXPECT_EQ(rig->finishes[0], "furnace-copper");
    EXPECT_TRUE(rig->poses.back().force);
    // A new finish must be seen at once, so it forces a pose. Its motion is 0, or the wheels would
    // roll because of a repaint.
    EXPECT_EQ(rig->poses.back().motion, 0);

    MachineRig::setRigsEnabled(false);
    MachineRig::setFactory([&](BotKind, double) { return std::make_shared<RecordingRig>(); });
    // The switch has the last word: with a factory installed but rigs turned off, the machine is
    // built with its drawing only.
    EXPECT_EQ(machine(BotKind::compass)->rig3D(), nullptr);
    MachineRig::setFactory({});
    MachineRig::setRigsEnabled(true);
}

TEST(BotNodeDrawnNames, WhatTheSelfCheckLooksFor)
{
    auto slagbar = machine(BotKind::slagbar);
    // The double slash searches the whole tree, so these parts may move to another parent, but
    // renaming one breaks the lookups that depend on it.
    for (const char* name : {"//axle", "//tooth-left", "//hex"})
        EXPECT_NE(slagbar->childNode(name), nullptr) << name;
    auto kilnjaw = machine(BotKind::kilnjaw);
    for (const char* name : {"//drum", "//pod-left", "//pod-right", "//drum-tooth-0", "//drum-axle-ribs"})
        EXPECT_NE(kilnjaw->childNode(name), nullptr) << name;
}

} // namespace

namespace {

// What the match scene, garage, application and self-check use of the machines, on real nodes.
TEST(BotNodeServices, EverythingTheOtherSubsystemsUse)
{
    std::shared_ptr<RecordingRig> rig;
    MachineRig::setFactory([&](BotKind, double) { return rig = std::make_shared<RecordingRig>(); });
    auto player = BotNode::make(BotKind::splitjaw, 1.5, true);
    // The factory is cleared between the two machines, so the player has a rig and the rival keeps
    // its drawing, and both forms are covered below.
    MachineRig::setFactory({});
    auto rival = BotNode::make(BotKind::slagbar, 1.5, false);

    // Fields, computed measures and the body as a carrier of velocity, mass and turn.
    player->hp = 80;
    player->lastRamTime = 3;
    player->resources.shieldRemaining = 1;
    player->physicsBody()->velocity = {3, 4};
    player->physicsBody()->angularVelocity = 1;
    EXPECT_EQ(player->physicsBody()->mass, BotKind(BotKind::splitjaw).blueprint()->mass());
    EXPECT_GT(player->touchReach(), 0);
    EXPECT_GT(player->weaponReach(), 0);
    EXPECT_GT(player->contactShadowSize().width, 0);
    EXPECT_FALSE(player->chassisExtent().isNull());
    EXPECT_EQ(player->rig3D(), rig);

    // The operations in the order of a slice.
    player->setPosition({400, 300});
    player->setZRotation(0.5);
    // The jump to (400, 300) is placement, not driving. Forgetting the last sample keeps the first
    // step from reading it as a long roll.
    player->resetVisualMotion();
    player->attacking = true;
    player->tickAttack(1.0 / 120, true, 1);
    player->applyMechanics(snapshotOf(*player), 7);
    player->showHitFlash(Point{410, 300}, Vector{1, 0}, 20, 5.0);
    player->setPosition({401, 301});
    player->advance(1.0 / 120);
    EXPECT_EQ(rig->poses.back().heading, 0.5);
    player->resetAttack();
    EXPECT_EQ(player->lastRamTime, 3); // nothing here writes it
    // Resetting the attack leaves the recorded position alone, so motion goes on smoothly from the
    // last presented frame.
    EXPECT_EQ(player->visualPosition(), (Point{401, 301}));
    EXPECT_GE(rig->projectedBounds().width(), 0);

    // Drawn names the self-check finds, and the scene's armour scratches.
    EXPECT_NE(rival->childNode("//axle"), nullptr);
    for (const NodePtr& panel : player->wearPanels())
        if (auto* sprite = panel->as<platform::scene::SpriteNode>()) FactoryArmor::score(*sprite, {1, 1});
    EXPECT_EQ(KilnjawShape::toothPath(0, {0, 44}).isEmpty(), false);

    // Finishes and lighting from the surface layer; the rig repaints.
    EXPECT_EQ(BotSurfaceArt::finishID("Tempered Cobalt"), "tempered-cobalt");
    BotSurfaceArt::applyFinish(*player, BotSurfaceArt::finishID("Furnace Copper"));
    EXPECT_EQ(rig->finishes.back(), "furnace-copper");
    BotSurfaceArt::updateLighting(*rival, 1);

    // The quality setting the menu shows, and the theme values.
    EXPECT_EQ(GraphicsQuality::allCases().front().title(), "Performance");
    // The count is fixed on purpose: adding or removing a palette token has to change this number
    // too.
    EXPECT_EQ(Palette::allTokens().size(), 36u);
    EXPECT_NE(MetalFace::shadowSprite(Path::rect({0, 0, 10, 10}), 0.5, 2), nullptr);
}

} // namespace
