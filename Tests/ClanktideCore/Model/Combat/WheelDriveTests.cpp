/*
 * Checks one slice of wheel-driven motion, and runs of many slices, against a force model whose
 * results can be worked out by hand. Most tests start from atRest, change a few fields, build a
 * wheel list with conditions, and compare the velocity and turn rate that come back. The helper
 * drive feeds each result into the next slice and advances the heading itself, because the drive
 * returns only velocities. Later tests compare the healthy path with the damaged one, and cover
 * time steps that must do nothing and calls that must stop the program.
 */
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"

#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Vector;
using WheelDrive::Motion;
using WheelDrive::Step;

namespace {

constexpr double slice = 1.0 / 120;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A motor strong enough that no wheel reaches its limit.
constexpr double unlimited = 1e9;

// One entry for each wheel, in the order of the drive geometry, so tests can damage a particular
// wheel by its index.
std::vector<WheelDamageSnapshot> conditions(BotKind kind, WheelCondition condition = WheelCondition::healthy,
                                            double dose = 0)
{
    std::vector<WheelDamageSnapshot> all;
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(kind).wheels())
        all.push_back({wheel.id, dose, condition});
    return all;
}

// Mass 2, scale 1, top speed 200. The mass explains the divisions by 2 below: a motor force of
// 1000 accelerates the machine by 500.
Step atRest(BotKind kind) { return {kind, 1, 2, {0, 0}, 0, 0, 0, 0, 200, unlimited, slice}; }

// Speed along the machine's nose and across it, to its right.
double forwardSpeed(Vector v, double heading) { return v.dot({-std::sin(heading), std::cos(heading)}); }
// At heading 0 the nose points along +y and this is simply the x component. Headings grow
// anticlockwise, so a positive turn rate swings the nose to the left.
double sidewaysSpeed(Vector v, double heading) { return v.dot({std::cos(heading), std::sin(heading)}); }

// Steps the drive for `seconds` of slices, feeding each result back in.
Motion drive(Step step, double seconds, const std::vector<WheelDamageSnapshot>& wheels)
{
    Motion motion{step.velocity, step.angularVelocity};
    // Rounding matters, as 0.5 s divided by 1/120 s may come out just below 60 and would lose a
    // slice if cut off.
    for (int i = 0, n = int(std::lround(seconds / step.dt)); i < n; ++i) {
        step.velocity = motion.velocity;
        step.angularVelocity = motion.angularVelocity;
        motion = WheelDrive::damaged(step, wheels);
        // The step was passed by value, so the caller's heading stays at its starting value.
        step.heading += motion.angularVelocity * step.dt;
    }
    return motion;
}

} // namespace

TEST(WheelDrive, InertiaIsThatOfTheHullBoundingBox)
{
    // The expected values are (width² + height²) / 12 of the bounding box. For brasscap, a circle
    // of radius 27 has a box of 54 by 54, which gives 5832 / 12 = 486.
    const struct {
        BotKind kind;
        double perMass;
    } rows[] = {
        {BotKind::kilnjaw, 860.3333333333334},
        {BotKind::slagbar, 674.3333333333334},
        {BotKind::keel, 405.6666666666667},
        {BotKind::dropforge, 522.6666666666666},
        // The occlusion body, without the lip.
        {BotKind::wedge, 353.3333333333333},
        // Chassis circle of radius 27; the wheels lie inside its box.
        {BotKind::brasscap, 486},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind.rawValue()));
        EXPECT_NEAR(WheelDrive::inertiaPerMass(row.kind), row.perMass, 1e-9);
    }
    for (BotKind kind : BotKind::allCases())
        EXPECT_GT(WheelDrive::inertiaPerMass(kind), 100) << kind.rawValue();
}

TEST(WheelDrive, MomentOfInertiaScalesWithSquareOfScaleAndFloorsMass)
{
    const double perMass = WheelDrive::inertiaPerMass(BotKind::keel);
    EXPECT_DOUBLE_EQ(WheelDrive::momentOfInertia(BotKind::keel, 1, 2), 2 * perMass);
    // A scale of 1.5 multiplies the inertia by 1.5² = 2.25.
    EXPECT_DOUBLE_EQ(WheelDrive::momentOfInertia(BotKind::keel, 1.5, 2), 2.25 * 2 * perMass);
    // Masses of 0 and −3 both count as 0.01, which keeps the inertia above zero.
    EXPECT_DOUBLE_EQ(WheelDrive::momentOfInertia(BotKind::keel, 1, 0), 0.01 * perMass);
    EXPECT_DOUBLE_EQ(WheelDrive::momentOfInertia(BotKind::keel, 1, -3), 0.01 * perMass);
}

TEST(WheelDrive, WithEveryWheelGoneTheMachineCoastsToAStopWithoutReversing)
{
    const auto detached = conditions(BotKind::rivet, WheelCondition::detached);
    // Throttle and yaw are requested on purpose: with no wheels left they must have no effect.
    Step step = atRest(BotKind::rivet);
    step.throttle = 1;
    step.yawRequest = 3;
    // 60 units/s stop after 0.5 s; 0.3 rad/s after 0.2 s.
    step.velocity = Vector{36, -48};
    step.angularVelocity = -0.3;
    Motion motion{step.velocity, step.angularVelocity};
    // Sixty slices make 0.5 s. The speed √(36² + 48²) = 60 drops by 1 per slice, leaving 1 after
    // slice 59, and the turn rate drops by 0.0125 per slice, reaching zero at slice 24.
    for (int i = 1; i <= 60; ++i) {
        step.velocity = motion.velocity;
        step.angularVelocity = motion.angularVelocity;
        motion = WheelDrive::damaged(step, detached);
        // A negative product would mean that friction had pushed the machine backwards past its
        // stop.
        EXPECT_GE(motion.velocity.dot({36, -48}), 0) << i;
        EXPECT_LE(motion.angularVelocity, 0) << i;
        if (i == 24) {
            EXPECT_NEAR(motion.angularVelocity, 0, 1e-12);
        }
        if (i == 59) {
            EXPECT_NEAR(motion.velocity.length(), 1, 1e-9);
        }
    }
    EXPECT_NEAR(motion.velocity.length(), 0, 1e-9);
    EXPECT_EQ(motion.angularVelocity, 0);
}

TEST(WheelDrive, FullThrottleFromRestAcceleratesStraightAhead)
{
    // Forward acceleration is min(14 × top speed, motor force / mass) on left/right symmetric wheels.
    const struct {
        BotKind kind;
        double heading;
        double motorForce;
        double acceleration;
    } rows[] = {
        {BotKind::slagbar, 0, unlimited, 14 * 200},
        {BotKind::rivet, 0.7, unlimited, 14 * 200},
        {BotKind::rivet, 0.7, 1000, 500},
        {BotKind::brasscap, -2.5, 3000, 1500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind.rawValue()) + " " + std::to_string(row.motorForce));
        Step step = atRest(row.kind);
        step.heading = row.heading;
        step.throttle = 1;
        step.motorForce = row.motorForce;
        const Motion motion = WheelDrive::damaged(step, conditions(row.kind));
        EXPECT_NEAR(forwardSpeed(motion.velocity, row.heading), row.acceleration * slice, 1e-9);
        EXPECT_NEAR(sidewaysSpeed(motion.velocity, row.heading), 0, 1e-9);
        EXPECT_NEAR(motion.angularVelocity, 0, 1e-12);
    }
}

TEST(WheelDrive, DrivenStraightItSettlesAtTopSpeedOnItsHeading)
{
    Step step = atRest(BotKind::mandible);
    step.heading = 2.1;
    step.throttle = 1;
    step.motorForce = 2400;
    const Motion motion = drive(step, 1.5, conditions(BotKind::mandible));
    // step.heading still holds the starting 2.1. Measuring along it is valid because the machine
    // does not turn.
    EXPECT_NEAR(forwardSpeed(motion.velocity, step.heading), 200, 0.01);
    EXPECT_NEAR(sidewaysSpeed(motion.velocity, step.heading), 0, 1e-6);
    EXPECT_NEAR(motion.angularVelocity, 0, 1e-9);

    // The second run starts from rest again, and half throttle backwards settles at half the top
    // speed.
    step.throttle = -0.5;
    const Motion reversing = drive(step, 1.5, conditions(BotKind::mandible));
    EXPECT_NEAR(forwardSpeed(reversing.velocity, step.heading), -100, 0.01);
}

TEST(WheelDrive, ReleasedThrottleSlowsTheMachineAtSixPerSecond)
{
    // Each wheel pushes m_w × (8u − 14u) until the motor limit caps it.
    const double u = 150;
    const struct {
        double motorForce;
        double deceleration;
    } rows[] = {{unlimited, 6 * u}, {400, 400 / 2.0}};
    // At a speed of 150 the unlimited deceleration is 6 × 150 = 900. A motor force of 400 on a
    // mass of 2 caps it at 200.
    for (const auto& row : rows) {
        Step step = atRest(BotKind::slagbar);
        step.velocity = Vector{0, u};
        step.motorForce = row.motorForce;
        const Motion motion = WheelDrive::damaged(step, conditions(BotKind::slagbar));
        EXPECT_NEAR(motion.velocity.dy, u - row.deceleration * slice, 1e-9) << row.motorForce;
        EXPECT_NEAR(motion.velocity.dx, 0, 1e-12);
    }
    // Uncapped, the decay is exponential.
    Step step = atRest(BotKind::slagbar);
    step.velocity = Vector{0, u};
    const Motion later = drive(step, 0.5, conditions(BotKind::slagbar));
    // Each slice keeps 1 − 6/120 = 0.95 of the speed, so 60 slices leave 0.95 to the power of 60,
    // about 6.9 of the original 150.
    EXPECT_NEAR(later.velocity.dy, u * std::pow(1 - 6 * slice, 60), 1e-9);
}

// The pushes on the two sides cancel, so the machine turns without moving off. The settled rate
// must have the requested sign and not exceed the request; reaching it in full is not demanded.
TEST(WheelDrive, YawAloneTurnsTheMachineOnTheSpot)
{
    for (double yaw : {2.5, -2.5}) {
        Step step = atRest(BotKind::slagbar);
        step.yawRequest = yaw;
        const Motion first = WheelDrive::damaged(step, conditions(BotKind::slagbar));
        EXPECT_GT(first.angularVelocity * yaw, 0);
        EXPECT_NEAR(first.velocity.length(), 0, 1e-9);

        const Motion settled = drive(step, 1, conditions(BotKind::slagbar));
        EXPECT_GT(settled.angularVelocity * yaw, 0);
        EXPECT_LE(std::abs(settled.angularVelocity), std::abs(yaw) + 1e-9);
        EXPECT_NEAR(settled.velocity.length(), 0, 1e-6);
    }
}

TEST(WheelDrive, TargetsBeyondTopSpeedAreScaledTogether)
{
    // Wheels at x = ±15: targets 100 ∓ 60 are scaled by 100/160 to 25 and 100, so the mean push
    // is 62.5 rather than the 70 that cutting the fast wheel alone would leave.
    Step step = atRest(BotKind::brasscap);
    step.maximumSpeed = 100;
    step.throttle = 1;
    // Both signs are tried so that each wheel is once the fast one; the forward push must be the
    // same either way.
    for (double yaw : {4.0, -4.0}) {
        step.yawRequest = yaw;
        const Motion motion = WheelDrive::damaged(step, conditions(BotKind::brasscap));
        EXPECT_NEAR(motion.velocity.dy, 14 * 62.5 * slice, 1e-9) << yaw;
        EXPECT_GT(motion.angularVelocity * yaw, 0);
    }
}

TEST(WheelDrive, DamagedWheelsWeakenOrBrakeTheDrive)
{
    // From rest at full throttle on a motor that caps every wheel: the share each wheel still pushes.
    const struct {
        WheelCondition condition;
        double dose;
        double share;
    } pushes[] = {
        {WheelCondition::healthy, 0, 1}, {WheelCondition::worn, 24, 1},  {WheelCondition::worn, 36, 0.75},
        {WheelCondition::worn, 48, 0.5}, {WheelCondition::worn, 100, 0}, {WheelCondition::detached, 0, 0},
    };
    // The cap of 800 / 2 = 400 lies well below 2800, so the share shows directly in the speed. The
    // worn rows fit 1 − (dose − 24) / 48, stopping at 0: a dose of 36 leaves 0.75, or an
    // acceleration of 300.
    for (const auto& row : pushes) {
        Step step = atRest(BotKind::slagbar);
        step.throttle = 1;
        step.motorForce = 800;
        const Motion motion =
            WheelDrive::damaged(step, conditions(BotKind::slagbar, row.condition, row.dose));
        EXPECT_NEAR(motion.velocity.dy, row.share * 800 / 2 * slice, 1e-9) << row.dose;
    }

    // Jammed wheels brake in proportion to their rolling speed, throttle or not.
    const struct {
        double speed;
        double motorForce;
        double deceleration;
    } brakes[] = {{30, unlimited, 14 * 30}, {-60, unlimited, 14 * -60}, {30, 200, 100}};
    // A speed of 30 calls for 14 × 30 = 420, but a motor force of 200 on a mass of 2 allows only
    // 100. Rolling backwards, the negative deceleration brings the speed up towards zero.
    for (const auto& row : brakes) {
        Step step = atRest(BotKind::slagbar);
        step.throttle = 1;
        step.velocity = Vector{0, row.speed};
        step.motorForce = row.motorForce;
        const Motion motion = WheelDrive::damaged(step, conditions(BotKind::slagbar, WheelCondition::jammed));
        EXPECT_NEAR(motion.velocity.dy, row.speed - row.deceleration * slice, 1e-9) << row.speed;
    }
}

// The budget of a lost wheel is not handed to the others. Three of four wheels turn a force of
// 1000 into 750, and a grip of 2600 into 1950.
TEST(WheelDrive, DetachedWheelsKeepTheirShareOfMotorAndGrip)
{
    // One of four wheels gone: the rest push and grip with a quarter of the budget each.
    auto wheels = conditions(BotKind::rivet);
    wheels[0].condition = WheelCondition::detached;

    Step push = atRest(BotKind::rivet);
    push.throttle = 1;
    push.motorForce = 1000;
    EXPECT_NEAR(WheelDrive::damaged(push, wheels).velocity.dy, 750 / 2.0 * slice, 1e-9);

    // A fast sideways slide saturates every wheel's grip: 2600 × mass × 3/4 in all.
    Step slide = atRest(BotKind::rivet);
    // At heading 0 a velocity along x is purely sideways. It is this large so that the grip limit,
    // and not the slide itself, sets the deceleration.
    slide.velocity = Vector{5000, 0};
    EXPECT_NEAR(WheelDrive::damaged(slide, wheels).velocity.dx, 5000 - 1950 * slice, 1e-9);
    EXPECT_NEAR(WheelDrive::damaged(slide, conditions(BotKind::rivet)).velocity.dx, 5000 - 2600 * slice,
                1e-9);
}

// The machine turns towards its weaker side, since the other wheel keeps pushing. A positive turn
// is to the left.
TEST(WheelDrive, OneSidedDamagePullsTheMachineAside)
{
    // Two-wheeled brasscap at full throttle: which way it turns with one wheel damaged.
    const struct {
        const char* what;
        std::size_t wheel;
        WheelCondition condition;
        double dose;
        double turn;
    } rows[] = {
        {"left jammed", 0, WheelCondition::jammed, 50, +1},
        {"right jammed", 1, WheelCondition::jammed, 50, -1},
        {"left detached", 0, WheelCondition::detached, 80, +1},
        {"right worn", 1, WheelCondition::worn, 40, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto wheels = conditions(BotKind::brasscap);
        wheels[row.wheel].condition = row.condition;
        wheels[row.wheel].dose = row.dose;
        Step step = atRest(BotKind::brasscap);
        step.throttle = 1;
        step.motorForce = 600;
        const Motion motion = drive(step, 0.5, wheels);
        // Multiplying by the expected sign lets one check cover both directions and also demand a
        // clear turn, not a rounding error.
        EXPECT_GT(motion.angularVelocity * row.turn, 0.1);
        EXPECT_GT(motion.velocity.length(), 1);
    }
}

TEST(WheelDrive, OneStepFollowsTheForceModel)
{
    // Worked through by hand from the force model: a sliding, turning keel at scale 1.5 on a worn,
    // a healthy and a jammed wheel with the fourth gone; and a brasscap coasting through a turn.
    auto keel = conditions(BotKind::keel);
    // A dose of 36 leaves this wheel three quarters of its push, so all four conditions act within
    // a single step.
    keel[0] = {keel[0].id, 36, WheelCondition::worn};
    keel[2].condition = WheelCondition::jammed;
    keel[3].condition = WheelCondition::detached;
    const Motion worn =
        WheelDrive::damaged({BotKind::keel, 1.5, 1.3, {40, -25}, 1.2, 0.9, 0.8, -2, 180, 2200, slice}, keel);
    // These results depend on the constants of the force model, so changing one means working the
    // numbers out again.
    EXPECT_NEAR(worn.velocity.dx, 31.594388553965732, 1e-9);
    EXPECT_NEAR(worn.velocity.dy, -21.382970314375406, 1e-9);
    EXPECT_NEAR(worn.angularVelocity, 1.0299588026437927, 1e-12);

    const Motion coasting =
        WheelDrive::healthy({BotKind::brasscap, 1, 1.2, {-30, 70}, -0.6, -2.2, 0, 1.5, 220, 900, slice});
    EXPECT_NEAR(coasting.velocity.dx, -36.876248339457995, 1e-9);
    EXPECT_NEAR(coasting.velocity.dy, 55.419703807571494, 1e-9);
    EXPECT_NEAR(coasting.angularVelocity, -0.3374331148797152, 1e-12);
}

// Compares exactly, so both paths have to do the same arithmetic in the same order. The step
// combines motion, turning, throttle and yaw, leaving few terms at zero where a difference could
// hide.
TEST(WheelDrive, HealthyPathMatchesEveryWheelHealthy)
{
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        Step step{kind, 1.5, 1.3, {40, -25}, 1.2, 0.4, 0.8, -2, 180, 2200, slice};
        auto wheels = conditions(kind);
        EXPECT_EQ(WheelDrive::healthy(step), WheelDrive::damaged(step, wheels));
        // Entries are found by id, in any order, and extra ones do not matter.
        std::reverse(wheels.begin(), wheels.end());
        // This entry is detached, so taking it for one of the machine's own wheels would change
        // the result.
        wheels.push_back({"elsewhere.wheel.0", 0, WheelCondition::detached});
        EXPECT_EQ(WheelDrive::healthy(step), WheelDrive::damaged(step, wheels));
    }
}

// A step of zero, negative, infinite or NaN length must return the motion exactly as it came. Full
// throttle and the detached wheels make sure that neither the push nor the coasting friction slips
// through.
TEST(WheelDrive, StepsThatAreNotForwardInTimeChangeNothing)
{
    for (double dt : {0.0, -slice, -inf, inf, notANumber}) {
        for (WheelCondition condition : {WheelCondition::healthy, WheelCondition::detached}) {
            Step step = atRest(BotKind::keel);
            step.velocity = Vector{12, 30};
            step.angularVelocity = 0.8;
            step.throttle = 1;
            step.dt = dt;
            const Motion unchanged{step.velocity, step.angularVelocity};
            EXPECT_EQ(WheelDrive::damaged(step, conditions(BotKind::keel, condition)), unchanged) << dt;
            EXPECT_EQ(WheelDrive::healthy(step), unchanged) << dt;
        }
    }
}

// The scale has to be finite and above zero, and the wheel list must hold exactly one entry for
// each wheel of the machine. The expected messages name the wheel, so a broken list can be traced.
TEST(WheelDriveDeathTest, BrokenCallsStopTheProgram)
{
    for (double scale : {0.0, -1.0, inf, notANumber}) {
        Step step = atRest(BotKind::keel);
        step.scale = scale;
        EXPECT_DEATH(WheelDrive::healthy(step), "scale") << scale;
    }
    auto twice = conditions(BotKind::keel);
    // Repeats the entry of wheel 1, leaving two conditions for the same id.
    twice.push_back(twice[1]);
    EXPECT_DEATH(WheelDrive::damaged(atRest(BotKind::keel), twice), "keel.wheel.1");
    auto missing = conditions(BotKind::keel);
    // Takes out wheel 2, which must not be quietly treated as healthy or detached.
    missing.erase(missing.begin() + 2);
    EXPECT_DEATH(WheelDrive::damaged(atRest(BotKind::keel), missing), "keel.wheel.2");
}
