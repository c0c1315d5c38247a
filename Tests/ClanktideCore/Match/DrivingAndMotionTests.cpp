/*
 * The tests follow one machine through a slice: keys and mouse become a throttle and yaw request,
 * the wheel drive turns that into velocity and turning, accepted motion moves the body against
 * walls and the rival, and the weapon cycle spins and looks for contact. Most place two machines
 * and call a single stage directly, after writing the velocity, conditions or grounded time that
 * it reads. Results come back through the machine's node and the match state, where index 0 of the
 * per-machine arrays is the player.
 */
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/MatchSchedules.hpp"
#include "ClanktideCore/Match/PlayerDriving.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"
#include "PlacedMatch.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Vector;
namespace KeyCode = platform::shell::KeyCode;
using testing::Placed;
using testing::RecordedMatch;

constexpr double slice = 1.0 / 120;

TEST(AngleWrap, ShortWayRoundAndNoLoopOnNonFinite)
{
    // 270 degrees one way is 90 the other: 3π/2 − 2π = −π/2.
    EXPECT_NEAR(wrapAngle(3 * std::numbers::pi / 2), -std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(wrapAngle(-3 * std::numbers::pi / 2), std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<double>::quiet_NaN())));
    // At this size taking off 2π no longer changes the double, so a loop that subtracts turns
    // would never end.
    EXPECT_LE(std::abs(wrapAngle(1e300)), std::numbers::pi);
}

TEST(PlayerDriving, KeysGiveThrottleAndYaw)
{
    struct Case {
        std::set<std::uint16_t> keys;
        BotKind kind;
        double throttle, yaw;
    };
    // Opposite keys cancel to 0, and left is positive yaw. Keel drives with its throttle reversed,
    // so its forward key gives −1.
    const Case cases[] = {
        {{KeyCode::a, KeyCode::d}, BotKind::kilnjaw, 0, 0},
        {{KeyCode::w, KeyCode::s}, BotKind::kilnjaw, 0, 0},
        {{KeyCode::d}, BotKind::kilnjaw, 0, -6.5},
        {{KeyCode::leftArrow}, BotKind::kilnjaw, 0, 6.5},
        {{KeyCode::upArrow}, BotKind::kilnjaw, 1, 0},
        {{KeyCode::w}, BotKind::keel, -1, 0},
        {{KeyCode::downArrow}, BotKind::slagbar, -1, 0},
    };
    for (const Case& c : cases) {
        auto r = Driving::request(c.keys, false, {}, {}, 0, c.kind);
        EXPECT_EQ(r.throttle, c.throttle);
        EXPECT_EQ(r.yaw, c.yaw);
    }
}

TEST(PlayerDriving, MouseAimTurnsTowardThePoint)
{
    const Point at{100, 100};
    // Exactly 10 points away keeps the keyboard yaw.
    EXPECT_EQ(Driving::request({}, true, {110, 100}, at, 0, BotKind::kilnjaw).yaw, 0);
    // An error of 1 rad gives 5, of 2 rad the cap.
    auto aimAt = [&](double heading) {
        // Heading 0 looks along +y and grows counterclockwise, hence the minus on the sine. The
        // distance of 50 keeps the point outside the dead zone.
        return Point{at.x - 50 * std::sin(heading), at.y + 50 * std::cos(heading)};
    };
    EXPECT_NEAR(Driving::request({}, true, aimAt(1), at, 0, BotKind::kilnjaw).yaw, 5, 1e-9);
    EXPECT_NEAR(Driving::request({}, true, aimAt(2), at, 0, BotKind::kilnjaw).yaw, 6.5, 1e-12);
    // Keel aims its tail.
    EXPECT_NEAR(Driving::request({}, true, aimAt(std::numbers::pi + 1), at, 0, BotKind::keel).yaw, 5, 1e-9);
    // Across ±π the short way round.
    EXPECT_NEAR(Driving::request({}, true, aimAt(-3.0), at, 3.0, BotKind::kilnjaw).yaw,
                std::clamp(5 * (2 * std::numbers::pi - 6.0), -6.5, 6.5), 1e-9);
    // A steering key suppresses aim; a non-finite aim is ignored.
    EXPECT_EQ(Driving::request({KeyCode::a}, true, aimAt(1), at, 0, BotKind::kilnjaw).yaw, 6.5);
    EXPECT_EQ(Driving::request({}, true, {std::nan(""), 0}, at, 0, BotKind::kilnjaw).yaw, 0);
}

TEST(PlayerDriving, GripRecoversLinearly)
{
    EXPECT_NEAR(Driving::grip(10.12, 10), 0.12, 1e-12);
    EXPECT_NEAR(Driving::grip(10.5, 10), 0.12, 1e-12);
    // Grip climbs from 0.12 to 1 over the last 0.12 seconds before recovery. With 0.06 left it is
    // halfway: 0.12 + 0.88 × 0.5 = 0.56. With more time left it stays at 0.12.
    EXPECT_NEAR(Driving::grip(10.06, 10), 0.56, 1e-9);
    EXPECT_EQ(Driving::grip(10, 10), 1);
    EXPECT_EQ(Driving::grip(9, 10), 1);
}

TEST(PlayerDriving, ForwardKeyDrivesAndBoostIsFaster)
{
    auto speedAfter = [](bool boost) {
        RecordedMatch rec;
        rec.run.press(KeyCode::w, boost ? platform::shell::ModifierFlags(0) : 0);
        rec.state().input.keys.insert(KeyCode::w);
        if (boost) rec.state().input.keys.insert(KeyCode::shift);
        rec.run.frame(0);
        rec.run.frame(0.05);
        Vector v = rec.match().player().physicsBody()->velocity;
        // The length of the velocity, so the result doesn't depend on which way the machine faces.
        return std::hypot(v.dx, v.dy);
    };
    const double plain = speedAfter(false);
    // A floor for the plain run, so that the boost isn't compared with a machine that barely
    // moves.
    EXPECT_GT(plain, 40);
    EXPECT_GT(speedAfter(true), plain);
}

TEST(PlayerDriving, ConditionsCutOrBendTheDrive)
{
    Placed p({300, 300}, {900, 500});
    Match& m = p.match();
    // Both machines count as on the ground for the whole slice; with 0 here the drive would leave
    // the velocity alone, as the airborne test shows.
    m.state.combatants.groundedTime = {slice, slice};
    // Skidding leaves everything as it was, even while offline.
    m.condition(CombatantSlot::player).oil = 5;
    m.condition(CombatantSlot::player).off = 5;
    p.player().physicsBody()->velocity = {30, 0};
    m.state.combatants.steeringInputs[0] = 2;
    m.state.combatants.throttle[0] = 0.5;
    EXPECT_TRUE(applyWheelDrive(m, CombatantSlot::player, 1, 3, 320, slice));
    EXPECT_EQ(p.player().physicsBody()->velocity, (Vector{30, 0}));
    EXPECT_EQ(m.state.combatants.steeringInputs[0], 2);
    EXPECT_EQ(m.state.combatants.throttle[0], 0.5);
    // Tangled: no throttle, no yaw, memory back to 0.
    m.condition(CombatantSlot::player) = {};
    m.condition(CombatantSlot::player).net = 5;
    // The steering of 2 and throttle of 0.5 kept through the skid are still stored here, so the
    // zeros show that the net clears them.
    applyWheelDrive(m, CombatantSlot::player, 1, 3, 320, slice);
    EXPECT_EQ(m.state.combatants.steeringInputs[0], 0);
    EXPECT_EQ(m.state.combatants.throttle[0], 0);
    // Inverted: throttle negated; smoothing one slice toward the request.
    m.condition(CombatantSlot::player) = {};
    m.condition(CombatantSlot::player).reverse = 5;
    applyWheelDrive(m, CombatantSlot::player, 1, 2, 320, slice);
    EXPECT_EQ(m.state.combatants.throttle[0], -1);
    // Starts from the 0 left by the net. The yaw request of 2 is negated as well, and one slice
    // covers 1 − e^(−16/120), about 12.5% of the way, so the steering reaches about −0.25.
    EXPECT_NEAR(m.state.combatants.steeringInputs[0], -2 * (1 - std::exp(-16.0 / 120)), 1e-12);
}

TEST(PlayerDriving, AirborneSliceKeepsVelocityButTurns)
{
    Placed p({300, 300}, {900, 500});
    Match& m = p.match();
    m.state.combatants.groundedTime = {0, 0};
    p.player().physicsBody()->velocity = {10, 20};
    // The spin already present turns the machine by 1 × 1/120 rad, although the yaw asked for is
    // 0.
    p.player().driveAngularVelocity = 1;
    applyWheelDrive(m, CombatantSlot::player, 1, 0, 320, slice);
    EXPECT_EQ(p.player().physicsBody()->velocity, (Vector{10, 20}));
    EXPECT_NEAR(p.player().zRotation(), slice, 1e-15);
}

TEST(PlayerDriving, EngagementNeedsAWorkingWeaponAndARequest)
{
    Placed p({300, 300}, {900, 500});
    Match& m = p.match();
    // A pending strike is good for one call: drivePlayer uses it up, so the second call finds no
    // request and disengages.
    m.state.input.pendingStrike = true;
    drivePlayer(m, slice);
    EXPECT_TRUE(p.player().attacking);
    EXPECT_FALSE(m.state.input.pendingStrike);
    drivePlayer(m, slice);
    EXPECT_FALSE(p.player().attacking);
    // A held button stays a request from call to call, so the refusals below come from the failed
    // weapon and then from the reel alone.
    m.state.input.mouseHeld = true;
    m.systems(CombatantSlot::player).primaryFailed = true;
    drivePlayer(m, slice);
    EXPECT_FALSE(p.player().attacking);
    m.systems(CombatantSlot::player).primaryFailed = false;
    m.condition(CombatantSlot::player).reeled = 3;
    drivePlayer(m, slice);
    EXPECT_FALSE(p.player().attacking);
}

TEST(AcceptedMotion, WallBounceByApproachSpeed)
{
    struct Case {
        double vx, after;
    };
    // Hitting the left wall at 100 sends the machine back at 18 to the right; at 50 and at 60 it
    // just stops.
    for (Case c : {Case{100, -18}, Case{50, 0}, Case{60, 0}}) {
        Placed p({300, 400}, {900, 400});
        Match& m = p.match();
        const double wall = m.field().minX();
        // Walk the machine left until a step is refused.
        p.player().setPosition({wall + reachRadius(p.player()) + 2, 400});
        ASSERT_EQ(penetration(m, CombatantSlot::player), 0);
        for (int i = 0; i < 200; ++i) {
            // Renewed before each step, so the machine meets the wall at exactly the speed of the
            // case.
            p.player().physicsBody()->velocity = {-c.vx, 0};
            moveAccepted(m, CombatantSlot::player, slice);
            // Leave at once, or the next pass would overwrite the rebound velocity checked below.
            if (m.state.match.blockedMotion[0]) break;
        }
        EXPECT_TRUE(m.state.match.blockedMotion[0]);
        EXPECT_NEAR(p.player().physicsBody()->velocity.dx, -c.after, 1e-12) << c.vx;
        EXPECT_LE(penetration(m, CombatantSlot::player), 1e-6);
    }
}

TEST(AcceptedMotion, StepsStayWithinTheSegmentAndSpeedIsCapped)
{
    Placed p({400, 400}, {1000, 300});
    Match& m = p.match();
    m.scene.setPerformanceMonitoringEnabled(true);
    p.player().physicsBody()->velocity = {700, 0};
    moveAccepted(m, CombatantSlot::player, slice);
    EXPECT_NEAR(p.player().physicsBody()->velocity.dx, 640, 1e-9);
    // At the cap one slice covers 640 / 120 = 5.33, so the move takes at least 8 segments of 0.75
    // or less.
    EXPECT_LE(m.state.match.maximumAcceptedSegment, 0.75 + 1e-12);
    EXPECT_NEAR(p.player().position().x, 400 + 640 * slice, 1e-9);
}

TEST(AcceptedMotion, NonFiniteMotionStopsTheMachine)
{
    Placed p({400, 400}, {1000, 300});
    // One bad component is enough: the sound 3 is dropped along with it and the position stays
    // put.
    p.player().physicsBody()->velocity = {std::nan(""), 3};
    moveAccepted(p.match(), CombatantSlot::player, slice);
    EXPECT_EQ(p.player().position(), (Point{400, 400}));
    EXPECT_EQ(p.player().physicsBody()->velocity, (Vector{0, 0}));
}

TEST(AcceptedMotion, CollisionImpulseByClosingSpeed)
{
    struct Case {
        double closing, e, grip;
    };
    // The bounce factor grows with closing speed up to 0.46: at 50 it is about 0.128, which gives
    // a separating speed of 6.4. The grip loss is speed / 950, held to 0.26 because 300 / 950
    // would be 0.316.
    for (Case c : {Case{10, 0, 0}, Case{50, 0.46 * (32.0 / 115), 0}, Case{200, 0.46, 200.0 / 950},
                   Case{300, 0.46, 0.26}}) {
        CollisionBody a{{0, 0}, {-c.closing, 0}, 0, 2, 1e9, 0};
        CollisionBody b{{10, 0}, {0, 0}, 0, 3, 1e9, 0};
        // Closing is measured along the normal, here +x, so a's velocity along −x counts as
        // approach. The contact lies on the line between the centres, leaving no lever arm, and
        // the last argument is the time 1 from which the grip loss is counted.
        collide(a, b, {5, 0}, {1, 0}, 1);
        // Momentum along the normal is the same before and after, with masses 2 and 3.
        EXPECT_NEAR(a.velocity.dx * 2 + b.velocity.dx * 3, -c.closing * 2, 1e-9);
        // Relative velocity after is −e times before.
        EXPECT_NEAR(a.velocity.dx - b.velocity.dx, c.e * c.closing, 1e-6) << c.closing;
        EXPECT_NEAR(a.tractionRecoveryUntil, c.grip == 0 ? 0 : 1 + c.grip, 1e-12);
        EXPECT_EQ(a.tractionRecoveryUntil, b.tractionRecoveryUntil);
    }
}

TEST(AcceptedMotion, MachinesDoNotPassThroughEachOther)
{
    Placed p({400, 400}, {520, 400});
    Match& m = p.match();
    // One second at 200 would carry the player to 600, well past the rival's start at 520, if
    // nothing stopped it.
    for (int i = 0; i < 120; ++i) {
        p.player().physicsBody()->velocity = {200, 0};
        moveAccepted(m, CombatantSlot::player, slice);
    }
    EXPECT_LT(p.player().position().x, 520);
    EXPECT_LE(penetration(m, CombatantSlot::player), 1e-3);
}

TEST(AcceptedMotion, ClampBotsSeparatesOverlappingMachines)
{
    Placed p({400, 400}, {410, 400});
    Match& m = p.match();
    ASSERT_GT(penetration(m, CombatantSlot::player), 0);
    clampBots(m);
    EXPECT_LE(penetration(m, CombatantSlot::player), 1e-6);
    // The sum of both x values stays at 400 + 410, so the machines were moved apart by equal
    // amounts.
    EXPECT_NEAR(p.player().position().x + p.rival().position().x, 810, 1e-9);
}

TEST(AcceptedMotion, CornerVertexGivesTwoContacts)
{
    Placed p({400, 400}, {1000, 400});
    Match& m = p.match();
    // With the centre on the corner itself, part of the body lies beyond both walls. Such a point
    // needs a contact for each wall, or it would be pushed back from only one of them.
    p.player().setPosition({m.field().minX(), m.field().minY()});
    int both = 0;
    for (const StaticContact& c : staticContacts(m, CombatantSlot::player))
        if (c.bodyPoint.x < m.field().minX() && c.bodyPoint.y < m.field().minY()) ++both;
    EXPECT_GE(both, 2);
}

TEST(AcceptedMotion, RefusedTurnAgainstAWallIsCoupledAndNeverEntersTheWall)
{
    Placed p({400, 400}, {1000, 400});
    Match& m = p.match();
    // One more than the reach, so the machine can face any way at the start without touching
    // either wall.
    const double r = reachRadius(p.player()) + 1;
    p.player().setPosition({m.field().minX() + r, m.field().minY() + r});
    ASSERT_EQ(penetration(m, CombatantSlot::player), 0);
    m.state.combatants.groundedTime = {slice, slice};
    // Checks each reported contact: turning and moving energy together may not grow, though a
    // contact may trade one for the other. The factor only allows for rounding.
    m.scene.staticContactObserver = [](const StaticContactAudit& a) {
        const double before =
            0.5 * a.inertia * a.spinBefore * a.spinBefore +
            0.5 * a.mass *
                (a.velocityBefore.dx * a.velocityBefore.dx + a.velocityBefore.dy * a.velocityBefore.dy);
        const double after =
            0.5 * a.inertia * a.spinAfter * a.spinAfter +
            0.5 * a.mass *
                (a.velocityAfter.dx * a.velocityAfter.dx + a.velocityAfter.dy * a.velocityAfter.dy);
        EXPECT_LE(after, before * (1 + 1e-12));
    };
    double worst = 0;
    for (int i = 0; i < 240; ++i) {
        // Pushes into the corner anew in each of the 240 slices while the drive keeps asking for a
        // turn, so both kinds of motion keep being refused.
        p.player().physicsBody()->velocity = {-80, -80};
        applyWheelDrive(m, CombatantSlot::player, 0, 6.5, 320, slice);
        moveAccepted(m, CombatantSlot::player, slice);
        // The worst value is kept, since a brief entry into the wall could be gone again by the
        // last slice.
        worst = std::max(worst, penetration(m, CombatantSlot::player));
    }
    EXPECT_LE(worst, 1e-3);
}

TEST(WeaponCycle, RhythmTableAndWearRates)
{
    EXPECT_EQ(weaponRhythm(BotKind::dropforge).interval, 0.48);
    EXPECT_EQ(weaponRhythm(BotKind::dropforge).severity, 22);
    EXPECT_EQ(weaponRhythm(BotKind::mandible).interval, 0.80);
    EXPECT_EQ(weaponRhythm(BotKind::wedge).severity, 9);
    EXPECT_EQ(weaponRhythm(BotKind::razorwake).severity, 16);
    EXPECT_EQ(strikeInterval(BotKind::jackknife), 0.72);

    Placed p({400, 400}, {1000, 400});
    Match& m = p.match();
    struct Case {
        double hp;
        bool xp;
        double rate;
    };
    // Both limits belong to the lower band: 30 still gives 0.48 and 60 still gives 0.74. The slow
    // mode halves the rate, so 25 HP gives 0.24.
    for (Case c : {Case{25, true, 0.24}, Case{30, false, 0.48}, Case{30.01, false, 0.74},
                   Case{60, false, 0.74}, Case{60.01, false, 1}}) {
        p.player().hp = c.hp;
        m.condition(CombatantSlot::player).xp = c.xp ? 5 : 0;
        EXPECT_EQ(wearRate(m, CombatantSlot::player), c.rate) << c.hp;
    }
}

TEST(WeaponCycle, FailedPrimaryStaysShutExceptTheWedge)
{
    Placed p({400, 400}, {1000, 400});
    Match& m = p.match();
    m.systems(CombatantSlot::player).primaryFailed = true;
    p.player().attacking = true;
    // Half a second of spinning with the attack requested, yet the charge must still be 0 at the
    // end.
    for (int i = 0; i < 60; ++i)
        spinBots(m, slice);
    resolveAfterPhysics(m);
    EXPECT_EQ(p.player().attackCharge, 0);
    EXPECT_FALSE(p.player().attacking);
    EXPECT_FALSE(p.player().pose.live);
}

TEST(WeaponCycle, LiveWeaponTouchingTheRivalIsFound)
{
    Placed p({400, 400}, {400, 470});
    Match& m = p.match();
    p.player().attacking = true;
    // One second to bring the weapon up to live, capturing the pose after every spin.
    for (int i = 0; i < 120; ++i) {
        spinBots(m, slice);
        captureCombatPose(m, CombatantSlot::player);
    }
    ASSERT_TRUE(p.player().weaponIsLive());
    bool found = false;
    // A turning weapon need not touch in any given slice, so up to 60 are tried. Contact is asked
    // for after the spin but before the new capture, while the captured pose is still that of the
    // slice before.
    for (int i = 0; i < 60 && !found; ++i) {
        spinBots(m, slice);
        found = weaponContact(m, CombatantSlot::player).has_value();
        captureCombatPose(m, CombatantSlot::player);
    }
    EXPECT_TRUE(found);
    // Far apart nothing is found.
    p.place(CombatantSlot::opponent, {1000, 400}, 0);
    spinBots(m, slice);
    EXPECT_FALSE(weaponContact(m, CombatantSlot::player).has_value());
}

} // namespace
} // namespace clanktide
