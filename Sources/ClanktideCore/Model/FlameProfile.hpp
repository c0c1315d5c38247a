#pragma once

namespace clanktide {

// A machine's flame constants.
struct FlameProfile {
    // Damage per second before the match scene's scaling.
    double rawDamagePerSecond = 40;
    // Seconds of burning in a full tank.
    double capacity = 3;
    // Seconds to refill the tank once it is empty or released; always positive.
    double recharge = 12;
    // Length of the flame cone at scale 1.
    double range = 40;

    friend constexpr bool operator==(FlameProfile, FlameProfile) = default;
};

} // namespace clanktide
