#include "ClanktideCore/Model/Combat/FlameResource.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

namespace {

// Beyond this many whole burn-and-recharge cycles in one step, the cycles are counted rather than
// walked, so an absurd step cannot stall the slice.
constexpr double walkedCycles = 1024;

} // namespace

double FlameResource::advance(double dt, bool requested, bool operable)
{
    if (!std::isfinite(dt) || dt < 0) return 0;
    bool wanted = requested && operable;
    if (!wanted && firing) {
        // Letting go, or losing the port, costs a full recharge even with fuel left.
        firing = false;
        rechargeRemaining = profile.recharge;
    }

    double burned = 0;
    double cycle = profile.recharge + profile.capacity;
    while (dt > 0) {
        double spent;
        if (rechargeRemaining > 0) {
            if (wanted && rechargeRemaining == profile.recharge && dt > walkedCycles * cycle) {
                double skipped = std::floor(dt / cycle) - 1;
                burned += skipped * profile.capacity;
                dt = std::max(dt - skipped * cycle, 0.0);
                continue;
            }
            spent = std::min(rechargeRemaining, dt);
            rechargeRemaining -= spent;
            if (rechargeRemaining <= 0) {
                rechargeRemaining = 0;
                fuelSeconds = profile.capacity;
            }
        } else if (!wanted) {
            break;
        } else {
            firing = true;
            spent = std::min(fuelSeconds, dt);
            fuelSeconds -= spent;
            burned += spent;
            if (fuelSeconds <= 0) {
                fuelSeconds = 0;
                firing = false;
                rechargeRemaining = profile.recharge;
            }
        }
        dt -= spent;
    }
    return burned;
}

} // namespace clanktide
