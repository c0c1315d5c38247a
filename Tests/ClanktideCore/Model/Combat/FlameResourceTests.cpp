/*
 * Drives a flame's fuel tank through time steps and checks the seconds burned that each step
 * returns against the fuel, recharge and firing state it leaves. A held trigger burns to empty,
 * waits out the recharge and burns again, and one step may cross several of these phases. Tests
 * set up a phase by advancing the tank or by writing its fields directly. Most comparisons are
 * exact, which works because the durations are sums of binary fractions.
 */
#include "ClanktideCore/Model/Combat/FlameResource.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using clanktide::FlameProfile;
using clanktide::FlameResource;

namespace {

using clanktide::BotKind;

// A full tank burns 1.5 s and recharges in 13.5 s, a 15 s cycle; the common tank below burns 3 s
// and recharges in 12 s.
const FlameProfile splitjawFlame = FlameProfile::forKind(BotKind::splitjaw);
const FlameProfile commonFlame = FlameProfile::forKind(BotKind::rivet);

} // namespace

TEST(FlameProfile, TorchAndLanceDifferFromTheCommonJet)
{
    EXPECT_EQ(FlameProfile::forKind(BotKind::splitjaw), (FlameProfile{80, 1.5, 13.5, 28}));
    EXPECT_EQ(FlameProfile::forKind(BotKind::compass), (FlameProfile{24, 5, 10, 56}));
    for (BotKind kind : BotKind::allCases()) {
        if (kind != BotKind::splitjaw && kind != BotKind::compass) {
            EXPECT_EQ(FlameProfile::forKind(kind), (FlameProfile{40, 3, 12, 40})) << kind.rawValue();
        }
    }
}

TEST(FlameResource, StartsFullAndIdle)
{
    FlameResource tank(splitjawFlame);
    EXPECT_EQ(tank.fuelSeconds, 1.5);
    EXPECT_EQ(tank.rechargeRemaining, 0);
    EXPECT_FALSE(tank.firing);
}

TEST(FlameResource, HeldTriggerBurnsRechargesAndBurnsAgain)
{
    FlameResource tank(splitjawFlame);
    double burned = 0;
    // Six steps of 0.25 s use up exactly 1.5 s, so the last one both empties the tank and starts
    // the recharge.
    for (int i = 0; i < 6; ++i)
        burned += tank.advance(0.25, true, true);
    EXPECT_EQ(burned, 1.5);
    EXPECT_FALSE(tank.firing);
    EXPECT_EQ(tank.rechargeRemaining, 13.5);

    // The step ends together with the recharge: the tank is full again, but no time is left to
    // burn.
    EXPECT_EQ(tank.advance(13.5, true, true), 0);
    EXPECT_EQ(tank.fuelSeconds, 1.5);
    EXPECT_EQ(tank.advance(0.5, true, true), 0.5);
    EXPECT_TRUE(tank.firing);
}

TEST(FlameResource, OneLongStepSplitsEveryPhase)
{
    FlameResource tank(splitjawFlame);
    // 1.5 s of burning, the 13.5 s recharge, 1.5 s more, then 3.5 s into the next recharge.
    EXPECT_EQ(tank.advance(20, true, true), 3.0);
    EXPECT_EQ(tank.rechargeRemaining, 10);
    // Fuel does not trickle in: it stays at 0 until the recharge has run out.
    EXPECT_EQ(tank.fuelSeconds, 0);
    EXPECT_FALSE(tank.firing);
}

TEST(FlameResource, RechargeEndingMidStepFiresAtOnceIfStillWanted)
{
    FlameResource tank(commonFlame);
    tank.fuelSeconds = 0;
    tank.rechargeRemaining = 0.25;
    // The first 0.25 s ends the recharge and refills to 3, then the other 0.75 s burns, leaving
    // 2.25.
    EXPECT_EQ(tank.advance(1, true, true), 0.75);
    EXPECT_TRUE(tank.firing);
    EXPECT_EQ(tank.fuelSeconds, 2.25);
}

TEST(FlameResource, ReleasingStartsAFullRechargeThenRefillsWhole)
{
    struct Case {
        const char* name;
        bool requested;
        bool operable;
    };
    for (Case c : {Case{"released", false, true}, Case{"port lost", true, false}}) {
        FlameResource tank(commonFlame);
        EXPECT_EQ(tank.advance(0.5, true, true), 0.5);
        // A step of no length still ends the burst. The full 12 s is due although 2.5 s of fuel is
        // left, and that fuel stays as it is meanwhile.
        EXPECT_EQ(tank.advance(0, c.requested, c.operable), 0) << c.name;
        EXPECT_FALSE(tank.firing) << c.name;
        EXPECT_EQ(tank.rechargeRemaining, 12) << c.name;
        EXPECT_EQ(tank.fuelSeconds, 2.5) << c.name;

        EXPECT_EQ(tank.advance(12, false, true), 0) << c.name;
        EXPECT_EQ(tank.rechargeRemaining, 0) << c.name;
        EXPECT_EQ(tank.fuelSeconds, 3) << c.name;
    }
}

TEST(FlameResource, ZeroStepOnlyAppliesTheReleaseRule)
{
    FlameResource tank(commonFlame);
    EXPECT_EQ(tank.advance(0, true, true), 0);
    EXPECT_FALSE(tank.firing);
    EXPECT_EQ(tank.fuelSeconds, 3);

    tank.advance(1, true, true);
    FlameResource held = tank;
    // With the trigger held, a zero step in mid-burn must not count as a release.
    EXPECT_EQ(tank.advance(0, true, true), 0);
    EXPECT_EQ(tank, held);
}

TEST(FlameResource, IdleFullTankStaysPut)
{
    FlameResource tank(commonFlame);
    EXPECT_EQ(tank.advance(100, false, true), 0);
    EXPECT_EQ(tank, FlameResource(commonFlame));
}

TEST(FlameResource, BadStepsChangeNothing)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The trigger is let go in the bad step, so applying the release rule before rejecting the
    // step would show up as a started recharge.
    for (double dt : {-0.5, -inf, inf, std::nan("")}) {
        FlameResource tank(commonFlame);
        tank.advance(1, true, true);
        FlameResource before = tank;
        EXPECT_EQ(tank.advance(dt, false, true), 0) << dt;
        EXPECT_EQ(tank, before) << dt;
    }
}

TEST(FlameResource, HugeStepEndsAndKeepsTheTankValid)
{
    // Taking off 15 s at a time would never finish at 1e300, where the subtraction no longer
    // changes the value.
    for (double dt : {1e6, 1e300}) {
        FlameResource tank(splitjawFlame);
        double burned = tank.advance(dt, true, true);
        EXPECT_TRUE(std::isfinite(burned)) << dt;
        EXPECT_GT(burned, 0) << dt;
        EXPECT_LE(burned, dt) << dt;
        EXPECT_GE(tank.fuelSeconds, 0);
        EXPECT_LE(tank.fuelSeconds, 1.5);
        EXPECT_GE(tank.rechargeRemaining, 0);
        EXPECT_LE(tank.rechargeRemaining, 13.5);
    }
    // Whole cycles: one burn per 15 s cycle.
    FlameResource tank(splitjawFlame);
    EXPECT_NEAR(tank.advance(15.0 * 100000, true, true), 1.5 * 100000, 1e-6);
}
