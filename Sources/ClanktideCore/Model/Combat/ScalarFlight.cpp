/*
 * Steps a vertical toss in closed form and starts a new one only from the ground.
 */
#include "ClanktideCore/Model/Combat/ScalarFlight.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

double ScalarFlight::advance(double dt)
{
    if (!(dt > 0) || !std::isfinite(dt)) return dt >= 0 ? dt : 0;
    if (!airborne()) return dt;

    double h = height, v = verticalVelocity, g = gravity;
    // Positive root of h + v·t − g·t²/2 = 0, the time left until touchdown.
    double landing = (v + std::sqrt(v * v + 2 * h * g)) / g;
    double tau = std::min(landing, dt);
    height = std::max(h + v * tau - 0.5 * g * tau * tau, 0.0);
    verticalVelocity = v - g * tau;
    // Exact zeros, since a rounding residue in height would keep airborne() true.
    if (dt >= landing) {
        height = 0;
        verticalVelocity = 0;
    }
    return dt - tau;
}

void ScalarFlight::launch(double tipRise, double scale)
{
    // An unbounded scale would make a toss that never lands.
    if (airborne() || !(tipRise > 0) || !(scale > 0) || !std::isfinite(scale)) return;
    gravity = scale * designGravity;
    // Peak v²/(2g) comes to scale × rise.
    verticalVelocity = std::sqrt(scale * (scale * designGravity * 2 * std::min(tipRise, maximumTipRise)));
}

} // namespace clanktide
