/*
 * Turns a swing phase into the slam hammer's arm angle, using four pieces that agree where they
 * meet, so the arm never jumps.
 */
#include "ClanktideCore/Model/Combat/Combat.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide::Combat {

namespace {

constexpr double windUpEnd = 0.6;
constexpr double strikeEnd = 0.75;
constexpr double restEnd = 1.15;
// The return takes half a phase unit.
constexpr double returnRate = 2;

double smoothstep(double u) { return u * u * (3 - 2 * u); }

} // namespace

double hammerAngle(double phase)
{
    if (std::isnan(phase)) return hammerRestAngle;
    if (phase < windUpEnd)
        return hammerRestAngle +
               (hammerTopAngle - hammerRestAngle) * smoothstep(std::max(phase / windUpEnd, 0.0));
    if (phase < strikeEnd) {
        // The drop grows with the square of elapsed time, so the head speeds up towards the floor:
        // at phase 0.675, `a` is 0.5 and three quarters of the top angle remains.
        double a = (phase - windUpEnd) / (strikeEnd - windUpEnd);
        return (1 - a * a) * hammerTopAngle;
    }
    if (phase < restEnd) return 0;
    return smoothstep(std::min((phase - restEnd) * returnRate, 1.0)) * hammerRestAngle;
}

} // namespace clanktide::Combat
