#pragma once

#include "ClanktideCore/Model/Combat/FlameProfile.hpp"

namespace clanktide {

// A flame machine's fuel tank: burns while the trigger is wanted, then recharges to full.
struct FlameResource {
    double fuelSeconds = 0;
    // Seconds until the tank is full again; 0 when not recharging.
    double rechargeRemaining = 0;
    bool firing = false;
    FlameProfile profile;

    FlameResource() : FlameResource(FlameProfile{}) {}
    explicit FlameResource(FlameProfile flameProfile)
        : fuelSeconds(flameProfile.capacity), profile(flameProfile)
    {
    }

    // Steps the tank by `dt` seconds with the trigger held (`requested`) on a working port (`operable`)
    // and returns the seconds of burning during the step. Exact for any step length: a burn, a full
    // recharge and a new burn may all fall inside one step. A negative or non-finite step changes nothing.
    double advance(double dt, bool requested, bool operable);

    friend bool operator==(const FlameResource&, const FlameResource&) = default;
};

} // namespace clanktide
