/*
 * Checks the match lifecycle as a plain value, with no scene. A match begins in the countdown or
 * the fight, finish turns the fight into a result, and advanceResult runs down the 0.75 s hold,
 * returning true once, when it ends. Calls out of order change nothing: finish has no effect in
 * the countdown or on a result already set.
 */
#include "ClanktideCore/Match/MatchLifecycle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace clanktide;

TEST(MatchLifecycle, FreshStartsInTheFightOrTheCountdown)
{
    MatchLifecycle fight = MatchLifecycle::fresh(false);
    EXPECT_EQ(fight, MatchLifecycle{});
    EXPECT_EQ(fight.phase, HUDMatchPhase::fight);
    EXPECT_FALSE(fight.resultPending());
    MatchLifecycle countdown = MatchLifecycle::fresh(true);
    EXPECT_EQ(countdown.phase, HUDMatchPhase::countdown);
    EXPECT_EQ(countdown.countdownRemaining, 3);
}

TEST(MatchLifecycle, FinishDecidesResultAndReasonFromClampedHitPoints)
{
    struct Case {
        double p, o;
        HUDMatchResult result;
        HUDMatchFinishReason reason;
    };
    // A side at zero makes it a knockout. With both above zero the higher value wins on the time
    // limit, so 64 against 40 goes to the player. NaN counts as zero as well, hence the draw in
    // the last row.
    const Case cases[] = {
        {0, 0, HUDMatchResult::draw(), HUDMatchFinishReason::knockout},
        {0, 30, HUDMatchResult::winner(HUDCombatantSlot::opponent), HUDMatchFinishReason::knockout},
        {12, 0, HUDMatchResult::winner(HUDCombatantSlot::player), HUDMatchFinishReason::knockout},
        {64, 40, HUDMatchResult::winner(HUDCombatantSlot::player), HUDMatchFinishReason::timeLimit},
        {40, 64, HUDMatchResult::winner(HUDCombatantSlot::opponent), HUDMatchFinishReason::timeLimit},
        {50, 50, HUDMatchResult::draw(), HUDMatchFinishReason::timeLimit},
        // Below zero counts as zero, so −3 against 0 is the draw its title says.
        {-3, 0, HUDMatchResult::draw(), HUDMatchFinishReason::knockout},
        {std::nan(""), 0, HUDMatchResult::draw(), HUDMatchFinishReason::knockout},
    };
    for (const Case& c : cases) {
        MatchLifecycle lifecycle;
        lifecycle.finish(c.p, c.o, "T");
        EXPECT_EQ(lifecycle.phase, HUDMatchPhase::result);
        EXPECT_EQ(lifecycle.result, c.result) << c.p << " " << c.o;
        EXPECT_EQ(lifecycle.finishReason, c.reason) << c.p << " " << c.o;
        EXPECT_EQ(lifecycle.resultTitle, "T");
        EXPECT_EQ(lifecycle.resultRemaining, 0.75);
    }
}

TEST(MatchLifecycle, FinishOnlyFromTheFight)
{
    MatchLifecycle countdown = MatchLifecycle::fresh(true);
    countdown.finish(0, 100, "X");
    EXPECT_EQ(countdown, MatchLifecycle::fresh(true));

    MatchLifecycle lifecycle;
    lifecycle.finish(64, 40, "FIRST");
    MatchLifecycle once = lifecycle;
    // Taken at face value, 0 against 100 would hand the win to the opponent, but the first result
    // stands.
    lifecycle.finish(0, 100, "SECOND");
    EXPECT_EQ(lifecycle, once);
}

TEST(MatchLifecycle, ResultHoldRunsOutOnce)
{
    MatchLifecycle lifecycle;
    lifecycle.finish(10, 0, "T");
    int reports = 0;
    int slices = 0;
    // The limit of 1000 slices ends the loop should the hold never run out.
    while (lifecycle.resultPending() && slices < 1000) {
        reports += lifecycle.advanceResult(1.0 / 120);
        ++slices;
    }
    EXPECT_EQ(reports, 1);
    // 0.75 s times 120 is 90 slices. 1/120 has no exact binary form, so rounding can leave a tiny
    // rest that takes one more.
    EXPECT_TRUE(slices == 90 || slices == 91) << slices;
    EXPECT_NEAR(lifecycle.resultElapsed, 0.75, 1e-12);
    EXPECT_FALSE(lifecycle.advanceResult(1));
}

TEST(MatchLifecycle, ResultHoldIgnoresBadSlices)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    MatchLifecycle lifecycle;
    lifecycle.finish(10, 0, "T");
    for (double s : {-1.0, inf, -inf, std::nan("")})
        EXPECT_FALSE(lifecycle.advanceResult(s)) << s;
    EXPECT_EQ(lifecycle.resultRemaining, 0.75);
    EXPECT_EQ(lifecycle.resultElapsed, 0);
    // A slice of zero is valid but ends nothing. The slice of 5 s after it ends the hold, and the
    // elapsed time stops at 0.75.
    EXPECT_FALSE(lifecycle.advanceResult(0));
    EXPECT_TRUE(lifecycle.advanceResult(5));
    EXPECT_EQ(lifecycle.resultElapsed, 0.75);
}
