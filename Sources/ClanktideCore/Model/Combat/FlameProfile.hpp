#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"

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

    // Every machine carries one; only the short torch and the long lance differ from the common jet.
    static constexpr FlameProfile forKind(BotKind kind)
    {
        switch (kind) {
        case BotKind::splitjaw:
            return {80, 1.5, 13.5, 28};
        case BotKind::compass:
            return {24, 5, 10, 56};
        default:
            return {};
        }
    }

    friend constexpr bool operator==(FlameProfile, FlameProfile) = default;
};

} // namespace clanktide
