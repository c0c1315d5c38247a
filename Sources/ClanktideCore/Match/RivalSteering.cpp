/*
 * Holds the rival's decisions as functions that depend on their arguments and fixed constants
 * alone. A tactic name becomes a target point, the distance and heading error to it become a
 * throttle, and a stuck machine gets an escape direction and the drive for it. Angles follow the
 * machines' convention: heading 0 faces +y and grows counter-clockwise.
 */
#include "ClanktideCore/Match/RivalSteering.hpp"

#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide::RivalSteering {

namespace {

constexpr double flankApart = 110;
constexpr double flankOffset = 80;
constexpr double keepApart = 200;
constexpr double keepOffset = 100;
constexpr double pinLine = 30;
constexpr double wallMargin = 28;
constexpr double aimGain = 5;
constexpr double yawCap = 2.4;
constexpr double recoveryThrottle = 0.45;

double length(Vector v) { return std::hypot(v.dx, v.dy); }

} // namespace

std::string tacticName(std::string_view asked)
{
    for (std::string_view name : tactics)
        if (name == asked) return std::string(name);
    return std::string(tactics[0]);
}

double tacticDeadline(double now, double duration)
{
    // Returning now makes the tactic expire at once, because the caller tests for strictly before
    // the deadline.
    if (!std::isfinite(duration) || !(duration > 0)) return now;
    return now + std::min(duration, longestTactic);
}

Point tacticTarget(std::string_view tactic, Point player, double playerHeading, Point rival)
{
    const double apart = length(player - rival);
    // At player heading 0, flank_left aims 80 units toward +x and flank_right 80 toward -x. Within
    // 110 units both go straight for the player.
    if (tactic == "flank_left" || tactic == "flank_right") {
        if (!(apart > flankApart)) return player;
        const double side = tactic == "flank_left" ? flankOffset : -flankOffset;
        return {player.x + side * std::cos(playerHeading), player.y + side * std::sin(playerHeading)};
    }
    if (tactic == "keep_distance" && apart < keepApart) {
        const Vector away = rival - player;
        const double l = std::max(length(away), 0.001);
        // The target lies 100 units beyond the rival, away from the player: player at (0, 0) and
        // rival at (100, 0) give (200, 0). From 200 units on the rival approaches as usual.
        return rival + away * (keepOffset / l);
    }
    return player;
}

Point wallPinTarget(platform::geometry::Rect field, Point player, Point rival, double reach)
{
    const Point edges[] = {{field.minX(), player.y},
                           {field.maxX(), player.y},
                           {player.x, field.minY()},
                           {player.x, field.maxY()}};
    Point nearest = edges[0];
    double best = length(edges[0] - player);
    for (int i = 1; i < 4; ++i)
        if (double d = length(edges[i] - player); d < best) {
            best = d;
            nearest = edges[i];
        }
    const Vector toward = nearest - player;
    const Vector u = toward / std::max(length(toward), 1.0);
    const Vector r = rival - player;
    // Two stages: reach the open side of the player, then push through toward the wall. With the
    // left wall at x = 0, the player at (100, 50) and reach 80, the target is (180, 50). Once the
    // rival is on that side and within 30 units of the line, it becomes (20, 50).
    const bool behind = u.dx * r.dx + u.dy * r.dy < 0 && std::abs(u.dx * r.dy - u.dy * r.dx) < pinLine;
    return behind ? player + u * reach : player - u * reach;
}

double standoff(std::string_view tactic) { return tactic == "pressure" ? 25 : 12; }

double closingThrottle(double distance, double reach, double error, double standoffConstant, double detail)
{
    // Zero at the stopping distance, negative inside it. Distance 100, reach 80, standoff 12 and
    // detail 1 give (100 - 68) * 3 = 96, a throttle of about 0.36 when facing the target. The
    // cosine cuts it to nothing beyond a quarter turn.
    const double closing =
        std::clamp((distance - std::max(reach - standoffConstant * detail, 20.0)) * 3, -70.0, 270.0);
    return std::max(std::cos(error), 0.0) * closing / topSpeed;
}

Vector recoveryDirection(platform::geometry::Rect field, platform::geometry::Rect body, Vector v)
{
    // Each wall nearer than 28 units pushes by the shortfall: 10 units from the left wall gives
    // +18 in x. Opposite walls work against each other.
    Vector d{std::max(field.minX() - body.minX() + wallMargin, 0.0) -
                 std::max(body.maxX() - field.maxX() + wallMargin, 0.0),
             std::max(field.minY() - body.minY() + wallMargin, 0.0) -
                 std::max(body.maxY() - field.maxY() + wallMargin, 0.0)};
    // With no net push, back off from the target and veer to one side.
    if (length(d) < 0.1) d = {-v.dx - 0.8 * v.dy, 0.8 * v.dx - v.dy};
    return d / std::max(length(d), 0.001);
}

Drive recoveryDrive(Vector d, double heading, double preferredForwardSign)
{
    const double forward = d.dy * std::cos(heading) - d.dx * std::sin(heading);
    // Leaves by whichever end already points along the escape direction. When the direction is
    // nearly sideways it uses the end opposite the preferred one.
    const double sign = std::abs(forward) >= 0.2 ? (forward < 0 ? -1 : 1) : -preferredForwardSign;
    double wanted = std::atan2(-d.dx, d.dy);
    if (sign < 0) wanted += std::numbers::pi;
    const double error = wrapAngle(wanted - heading);
    return {recoveryThrottle * sign, std::isfinite(error) ? std::clamp(aimGain * error, -yawCap, yawCap) : 0};
}

} // namespace clanktide::RivalSteering
