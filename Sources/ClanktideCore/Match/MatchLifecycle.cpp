/*
 * Takes a match from the countdown or fight to its result, then runs the hold before that result
 * is reported.
 */
#include "ClanktideCore/Match/MatchLifecycle.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

MatchLifecycle MatchLifecycle::fresh(bool countdown)
{
    MatchLifecycle lifecycle;
    if (countdown) {
        lifecycle.phase = HUDMatchPhase::countdown;
        lifecycle.countdownRemaining = countdownSeconds;
    }
    return lifecycle;
}

void MatchLifecycle::finish(double playerHP, double opponentHP, std::string title)
{
    if (phase != HUDMatchPhase::fight) return;
    double p = decidingHP(playerHP);
    double o = decidingHP(opponentHP);
    phase = HUDMatchPhase::result;
    resultTitle = std::move(title);
    // Uses the clamped values: 12 to 0 is a knockout, 12 to 5 a time limit.
    finishReason = std::min(p, o) <= 0 ? HUDMatchFinishReason::knockout : HUDMatchFinishReason::timeLimit;
    if (p > o)
        result = HUDMatchResult::winner(HUDCombatantSlot::player);
    else if (p < o)
        result = HUDMatchResult::winner(HUDCombatantSlot::opponent);
    else
        result = HUDMatchResult::draw();
    resultRemaining = resultHoldSeconds;
    resultElapsed = 0;
}

bool MatchLifecycle::advanceResult(double s)
{
    if (phase != HUDMatchPhase::result || !resultRemaining || !std::isfinite(s) || s < 0) return false;
    double used = std::min(*resultRemaining, s);
    resultElapsed += used;
    // With 0.75 s left and a step of 1 s, only 0.75 is added to the elapsed time. Clearing the
    // hold makes later calls fail the guard above, so true can't come twice.
    if (s >= *resultRemaining) {
        resultRemaining.reset();
        return true;
    }
    *resultRemaining -= used;
    return false;
}

} // namespace clanktide
