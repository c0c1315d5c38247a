#include "ClanktideCore/Model/Combat/MatchResources.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

double MatchResources::advance(double dt, bool requestingBoost)
{
    // max() passes NaN through, which would poison every meter.
    double d = std::isnan(dt) ? 0 : std::max(dt, 0.0);
    shieldRemaining = std::max(shieldRemaining - d, 0.0);

    if (!requestingBoost) {
        exhausted = false;
        return refill(d);
    }
    if (exhausted || boostRemaining <= 0) return refill(d);

    double used = std::min(boostRemaining, d);
    boostRemaining -= used;
    if (boostRemaining <= 0) exhausted = true;
    // Whatever part of the step is left after the meter empties counts towards the pause and refill.
    double rest = d - used;
    recoveryDelay = std::max(refillPause - rest, 0.0);
    boostRemaining = std::min(boostRemaining + std::max(rest - refillPause, 0.0) * refillRate, boostCapacity);
    return d > 0 ? 1 + boostBonus * used / d : 1 + boostBonus;
}

double MatchResources::refill(double d)
{
    double pause = recoveryDelay;
    recoveryDelay = std::max(pause - d, 0.0);
    boostRemaining = std::min(boostRemaining + std::max(d - pause, 0.0) * refillRate, boostCapacity);
    return 1;
}

} // namespace clanktide
