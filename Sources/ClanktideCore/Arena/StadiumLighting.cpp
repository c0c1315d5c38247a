/*
 * Keeps the stadium lights' timers, phase and winner, and works out from them what a light shows.
 * The event methods start the timers, advance runs them down once a frame, and boundary and crowd
 * just read the result. A knockout, a countdown tick and idling each clear the timers of the other
 * events. A winner, once set, replaces the lights' own team colours and blocks big hits until a
 * countdown tick or idling clears it.
 */
#include "ClanktideCore/Arena/StadiumLighting.hpp"

#include "ClanktideCore/Arena/ArenaField.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;

Color stadiumColor(StadiumTeam team)
{
    switch (team) {
    case StadiumTeam::player:
        return Field::teamBlue();
    case StadiumTeam::opponent:
        return Field::teamRed();
    case StadiumTeam::neutral:
        break;
    }
    return Field::neutral;
}

void StadiumLighting::advance(double dt, bool reduced)
{
    reducedMotion = reduced;
    double d = std::isfinite(dt) && dt >= 0 ? dt : 0;
    for (double* timer : {&hitRemaining, &hitCooldown, &countdownRemaining, &knockoutRemaining})
        *timer = std::max(*timer - d, 0.0);
    if (reducedMotion) {
        // The cooldown keeps counting: big hits are ignored anyway.
        hitRemaining = countdownRemaining = knockoutRemaining = 0;
        return;
    }
    constexpr double turn = 2 * std::numbers::pi;
    lightingPhase = std::fmod(lightingPhase + phaseRate * d, turn);
    // fmod of a value just below a whole turn can round up to it.
    if (!(lightingPhase >= 0 && lightingPhase < turn)) lightingPhase = 0;
}

void StadiumLighting::knockout(StadiumTeam team)
{
    winner = team;
    hitRemaining = hitCooldown = countdownRemaining = 0;
    // Under reduced motion the winner's colour still shows; just the flash is left out.
    knockoutRemaining = reducedMotion ? 0 : knockoutSeconds;
}

void StadiumLighting::countdownTick()
{
    winner.reset();
    matchIdle = false;
    hitRemaining = hitCooldown = knockoutRemaining = 0;
    countdownRemaining = reducedMotion ? 0 : countdownSeconds;
}

bool StadiumLighting::bigHit(Point point, Rect bounds, std::span<const Point> boundaryCenters)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || reducedMotion || winner || hitCooldown > 0)
        return false;
    // Without bars the previous section stays, but the hit still counts. The cooldown outlasts the
    // pulse, 0.65 s to 0.22 s, so one pulse has faded before the next may start.
    if (auto nearest = nearestBoundaryLight(point, bounds, boundaryCenters)) hitSection = *nearest;
    hitRemaining = hitSeconds;
    hitCooldown = hitCooldownSeconds;
    return true;
}

void StadiumLighting::setMatchIdle(bool idle)
{
    matchIdle = idle;
    if (!idle) return;
    winner.reset();
    hitRemaining = hitCooldown = countdownRemaining = knockoutRemaining = 0;
}

StadiumLightLook StadiumLighting::boundary(int index, StadiumTeam team, double phase) const
{
    double s = !reducedMotion && !winner ? 0.025 * std::sin(phase + lightingPhase) : 0;
    double p = 0;
    if (!reducedMotion) {
        double h = index == hitSection ? hitRemaining / hitSeconds : 0;
        // Each timer becomes a share from 1 down to 0, and the strongest wins; they do not add up.
        // In a live match a fresh hit gives 0.88 + 0.22 = 1.10 before shimmer, which the cap
        // brings to 1.
        p = std::max({h, countdownRemaining / countdownSeconds, knockoutRemaining / knockoutSeconds});
    }
    double b = matchIdle ? 0.76 : 0.88;
    return {std::min(b + s + 0.22 * p, 1.0), stadiumColor(winner.value_or(team))};
}

StadiumLightLook StadiumLighting::crowd(StadiumTeam team, double phase) const
{
    double s = !reducedMotion && !winner ? 0.09 * std::sin(phase + 0.73 * lightingPhase) : 0;
    // Big hits do not reach the crowd.
    double p = reducedMotion ? 0
                             : 0.15 * std::max(countdownRemaining / countdownSeconds,
                                               knockoutRemaining / knockoutSeconds);
    // A fresh knockout just reaches the 0.9 cap with 0.75 + 0.15; a live countdown flash peaks at
    // 0.52 + 0.09 + 0.15 = 0.76.
    double b = winner ? 0.75 : matchIdle ? 0.40 : 0.52;
    return {std::min(b + s + p, 0.9), stadiumColor(winner.value_or(team))};
}

std::optional<int> nearestBoundaryLight(Point point, Rect bounds, std::span<const Point> centers)
{
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t n = 0; n < centers.size(); ++n) {
        double cx = centers[n].x, cy = centers[n].y;
        bool alongX = (n / 4) % 2 == 0;
        if (alongX) {
            // An eighth each way lets a bar cover a quarter of its side. With a width of 800 and a
            // centre at x = 100, a point at x = 260 is measured from x = 200, 60 away along x.
            double reach = bounds.width() / 8;
            cx = std::min(std::max(point.x, cx - reach), cx + reach);
        } else {
            double reach = bounds.height() / 8;
            cy = std::min(std::max(point.y, cy - reach), cy + reach);
        }
        double distance = std::hypot(cx - point.x, cy - point.y);
        if (!best || distance < bestDistance) {
            best = int(n);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace clanktide
