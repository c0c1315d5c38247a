/*
 * Drives a meter object through timed steps and checks both the multiplier each step pays and the
 * state it leaves behind. A step spends boost, then pause, then refill, so one call may pass
 * through all three phases. The tests write fields directly to start from a chosen state, then
 * call advance or the hold helper. Expected values rest on a full meter of 2 s, a drain of 1 per
 * second, a 0.5 s pause and a refill of 0.4 per second.
 */
#include "ClanktideCore/Model/Combat/MatchResources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using clanktide::MatchResources;

namespace {

// Has no exact binary form, so tests that sum many steps pass 0.125 or 0.25 instead, which add up
// without rounding.
constexpr double slice = 1.0 / 120;

// Steps `seconds` of whole slices and returns the last multiplier.
double hold(MatchResources& meter, double seconds, bool boosting, double step = slice)
{
    double multiplier = 1;
    // Rounded rather than truncated, because a quotient just under a whole number would otherwise
    // lose a step.
    for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i)
        multiplier = meter.advance(step, boosting);
    return multiplier;
}

} // namespace

TEST(MatchResources, StartsFullWithNoShield)
{
    MatchResources meter;
    EXPECT_EQ(meter.boostRemaining, 2);
    EXPECT_EQ(meter.shieldRemaining, 0);
    EXPECT_EQ(meter.recoveryDelay, 0);
    EXPECT_FALSE(meter.exhausted);
}

TEST(MatchResources, HeldBoostEmptiesThenExhausts)
{
    MatchResources meter;
    // Eight steps of 0.25 s use exactly the 2 s available, so even the step that empties the meter
    // pays in full.
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(meter.advance(0.25, true), 1.45) << i;
    EXPECT_EQ(meter.boostRemaining, 0);
    EXPECT_TRUE(meter.exhausted);
    EXPECT_EQ(meter.advance(0.25, true), 1);
}

TEST(MatchResources, EmptyingStepPaysInProportionAndRefillsItsRest)
{
    MatchResources meter;
    meter.boostRemaining = 0.1;
    // 0.1 s of boost in a 1 s step: the rest covers the 0.5 s pause and 0.4 s of refill.
    EXPECT_DOUBLE_EQ(meter.advance(1.0, true), 1 + 0.45 * 0.1);
    EXPECT_TRUE(meter.exhausted);
    EXPECT_DOUBLE_EQ(meter.boostRemaining, 0.4 * 0.4);
    EXPECT_EQ(meter.recoveryDelay, 0);
}

TEST(MatchResources, ReleaseHoldsThenRefillsAtFourTenthsPerSecond)
{
    MatchResources meter;
    hold(meter, 1.0, true, 0.125);
    EXPECT_DOUBLE_EQ(meter.boostRemaining, 1);
    // The pause stands at its full length however long the boost was held, since boosting time
    // does not count towards it.
    EXPECT_EQ(meter.recoveryDelay, 0.5);

    // These four steps use up exactly the pause, so nothing is refilled yet.
    hold(meter, 0.5, false, 0.125);
    EXPECT_DOUBLE_EQ(meter.boostRemaining, 1);
    hold(meter, 1.0, false, 0.125);
    EXPECT_DOUBLE_EQ(meter.boostRemaining, 1.4);
    // Ten seconds would add 4, so this reaches the cap of 2.
    hold(meter, 10.0, false, 0.125);
    EXPECT_EQ(meter.boostRemaining, 2);
}

TEST(MatchResources, OneLongStepEqualsManyShortOnes)
{
    MatchResources longStep;
    MatchResources shortSteps;
    longStep.boostRemaining = shortSteps.boostRemaining = 0.75;
    longStep.recoveryDelay = shortSteps.recoveryDelay = 0.5;
    // The step has to be split inside advance: 0.5 s of pause, then 1 s of refill worth 0.4,
    // giving 1.15.
    longStep.advance(1.5, false);
    hold(shortSteps, 1.5, false, 0.125);
    EXPECT_DOUBLE_EQ(longStep.boostRemaining, shortSteps.boostRemaining);
    EXPECT_DOUBLE_EQ(longStep.boostRemaining, 0.75 + 0.4);
    EXPECT_EQ(longStep.recoveryDelay, shortSteps.recoveryDelay);
}

TEST(MatchResources, ExhaustedMeterWaitsForRelease)
{
    MatchResources meter;
    hold(meter, 2.0, true, 0.25);
    ASSERT_TRUE(meter.exhausted);
    // Pause and full refill take 0.5 + 2 / 0.4 = 5.5 s, so 6 s fills the meter while the held
    // button keeps it exhausted.
    EXPECT_EQ(hold(meter, 6.0, true, 0.25), 1);
    EXPECT_EQ(meter.boostRemaining, 2);
    EXPECT_TRUE(meter.exhausted);

    meter.advance(slice, false);
    EXPECT_FALSE(meter.exhausted);
    EXPECT_DOUBLE_EQ(meter.advance(slice, true), 1.45);
}

TEST(MatchResources, EmptyMeterThatIsNotExhaustedRefillsInsteadOfBoosting)
{
    MatchResources meter;
    // Exhaustion comes from running dry during a boost, not from the level being zero. With no
    // pause pending, the whole second refills.
    meter.boostRemaining = 0;
    EXPECT_EQ(meter.advance(1.0, true), 1);
    EXPECT_FALSE(meter.exhausted);
    EXPECT_DOUBLE_EQ(meter.boostRemaining, 0.4);
}

TEST(MatchResources, ZeroStepBoostsFullyAndSetsThePause)
{
    MatchResources meter;
    meter.boostRemaining = 1.2;
    // A zero step has no duration to share out, so the multiplier must not come from dividing by
    // it.
    EXPECT_EQ(meter.advance(0, true), 1.45);
    EXPECT_EQ(meter.boostRemaining, 1.2);
    EXPECT_EQ(meter.recoveryDelay, 0.5);
}

TEST(MatchResources, ShieldCountsDownWhateverTheBoostDoes)
{
    MatchResources meter;
    meter.shieldRemaining = 6;
    meter.advance(2.5, true);
    EXPECT_EQ(meter.shieldRemaining, 3.5);
    meter.advance(10, false);
    EXPECT_EQ(meter.shieldRemaining, 0);
}

TEST(MatchResources, BadStepsNeverCorruptTheMeters)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (double dt : {-1.0, -inf, std::nan("")}) {
        for (bool boosting : {false, true}) {
            MatchResources meter;
            meter.boostRemaining = 1;
            meter.shieldRemaining = 3;
            MatchResources before = meter;
            double multiplier = meter.advance(dt, boosting);
            // A bad step is no time: the same as a zero step.
            MatchResources zero = before;
            EXPECT_EQ(multiplier, zero.advance(0, boosting)) << dt;
            // Compares whole meters, so a NaN left in a compared field fails too, as NaN equals
            // nothing.
            EXPECT_EQ(meter, zero) << dt;
        }
    }
    MatchResources meter;
    meter.shieldRemaining = 3;
    // Two seconds of boost spread over endless time average out to a multiplier of 1, and the
    // endless rest refills the meter.
    EXPECT_EQ(meter.advance(inf, true), 1);
    EXPECT_EQ(meter.boostRemaining, 2);
    EXPECT_EQ(meter.shieldRemaining, 0);
    EXPECT_EQ(meter.recoveryDelay, 0);
}
