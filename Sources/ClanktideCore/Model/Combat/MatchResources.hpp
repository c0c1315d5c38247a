#pragma once

namespace clanktide {

// A combatant's boost meter and shield timer, stepped once per simulation slice.
struct MatchResources {
    static constexpr double boostCapacity = 2;
    static constexpr double boostBonus = 0.45;
    static constexpr double refillPause = 0.5;
    static constexpr double refillRate = 0.4;

    double boostRemaining = boostCapacity;
    double shieldRemaining = 0;
    double recoveryDelay = 0;
    // The boost ran dry while held; no boosting until the request is released.
    bool exhausted = false;

    // Steps the meters by `dt` seconds and returns the speed multiplier for the step (≥ 1). Exact for
    // any step length: boosting, the pause and the refill may all fall inside one step. A negative or
    // NaN step counts as no time; an endless one ends with the meter full and the shield gone.
    double advance(double dt, bool requestingBoost);

    friend bool operator==(const MatchResources&, const MatchResources&) = default;

private:
    double refill(double d);
};

} // namespace clanktide
