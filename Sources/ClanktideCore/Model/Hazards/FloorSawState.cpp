/*
 * Runs a saw's repeating cycle as a countdown: time spent beyond the current phase carries into
 * the next, and the height above the floor is worked out from the time left and the phase's full
 * length. A saw should begin with the seeded start, since a default one has no time left and
 * leaves its rest on the first step.
 */
#include "ClanktideCore/Model/Hazards/FloorSawState.hpp"

#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

FloorSawState FloorSawState::start(std::uint64_t seed)
{
    FloorSawState saw;
    SplitMix64 random{seed};
    double u = random.nextUnit();
    saw.randomState = random.state;
    saw.remaining = saw.duration = shortestFirstRest + firstRestSpread * u;
    return saw;
}

double FloorSawState::drawRest()
{
    // The generator works on a copy, so its state must be written back or every rest would have
    // the same length.
    SplitMix64 random{randomState};
    double u = random.nextUnit();
    randomState = random.state;
    return shortestRest + restSpread * u;
}

void FloorSawState::enterNextPhase()
{
    // Indexed by phase; the rest is drawn afresh every time.
    constexpr double fixedLengths[] = {0, warningSeconds, risingSeconds, activeSeconds, retractingSeconds};
    // The cast relies on the enumerators' declared order, with retracting wrapping round to
    // retracted.
    phase = FloorSawPhase((int(phase) + 1) % 5);
    duration = phase == FloorSawPhase::retracted ? drawRest() : fixedLengths[int(phase)];
}

void FloorSawState::advance(double dt)
{
    if (!(dt > 0) || !std::isfinite(dt)) return;
    bladePhase = std::fmod(bladePhase + bladeSpeed * dt, 2 * std::numbers::pi);

    // A negative or NaN remainder would run the clock backwards; treat it as spent.
    double r = remaining >= 0 ? remaining : 0;
    // With 0.2 s of warning left, a step of 0.6 spends 0.2, then the whole 0.3 of rising, then 0.1
    // of active, leaving 1.4. A step ending exactly on a boundary already enters the next phase.
    while (dt > 0) {
        double tau = std::min(r, dt);
        r -= tau;
        if (r <= 0) {
            enterNextPhase();
            r = duration;
        }
        dt -= tau;
    }
    remaining = r;
}

double FloorSawState::exposure() const
{
    // With 0.1 s left, rising (0.3 s) gives about 0.67 and retracting (0.4 s) gives 0.25.
    double progress = duration > 0 ? std::clamp(1 - remaining / duration, 0.0, 1.0) : 1;
    switch (phase) {
    case FloorSawPhase::retracted:
    case FloorSawPhase::warning:
        return 0;
    case FloorSawPhase::rising:
        return progress;
    case FloorSawPhase::active:
        return 1;
    case FloorSawPhase::retracting:
        return 1 - progress;
    }
    return 0;
}

} // namespace clanktide
