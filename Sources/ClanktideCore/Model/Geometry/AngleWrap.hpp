#pragma once

#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide {

// An angle difference brought into [−π, π] by whole turns: aim errors, heading errors and sweeps
// all agree on the short way round. A non-finite difference has none and gives NaN; a huge one
// jumps to its last turns first, so the loop stays short.
inline double wrapAngle(double delta)
{
    constexpr double pi = std::numbers::pi;
    constexpr double turn = 2 * std::numbers::pi;
    constexpr double loopedTurns = 512 * turn;
    if (!std::isfinite(delta)) return std::numeric_limits<double>::quiet_NaN();
    if (std::abs(delta) > loopedTurns) delta = std::remainder(delta, turn);
    while (delta > pi)
        delta -= turn;
    while (delta < -pi)
        delta += turn;
    return delta;
}

} // namespace clanktide
