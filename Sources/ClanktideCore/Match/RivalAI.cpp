/*
 * Drives the computer rival for one time slice. driveOpponent picks a target from the current
 * tactic, or a wall pin when it has nothing left to fire, turns it into a heading error, sets the
 * weapon and then drives through applyWheelDrive. The steering maths comes from RivalSteering,
 * while the progress state carries the previous position, stuck time and recovery deadline from
 * one call to the next. Whether this slice's turn was blocked is stored last and feeds the next
 * slice's stuck check.
 */
#include "ClanktideCore/Match/RivalAI.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/PlayerDriving.hpp"
#include "ClanktideCore/Match/RivalSteering.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide {

namespace {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

constexpr double pinSpacing = 24;
constexpr double portAimLimit = 0.95;
constexpr double aimGain = 5;
constexpr double yawCap = 2.4;

// How far past its outlet each flame machine's fire carries that the rival counts on.
double flameMargin(BotKind kind)
{
    if (kind == BotKind::splitjaw) return 18.2;
    if (kind == BotKind::compass) return 36.4;
    if (kind == BotKind::rivet) return 26;
    return 0;
}

// Bounds of the placed body polygons. The shape is taken from the opponent's systems whatever bot
// is passed, so it must be the rival.
Rect bodyBounds(const Match& m, const BotNode& bot, Rect field)
{
    PolygonList placed;
    BotMaterial::world(ComponentMaterial::body(m.systems(CombatantSlot::opponent)), currentPose(bot), placed);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    for (const Polygon& polygon : placed)
        for (Point p : polygon) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // No point was placed. Returning the field makes the wall pushes in recoveryDirection cancel
    // out, so it falls back to steering away from the target.
    if (minX > maxX) return field;
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

void setVorkaTactic(Match& m, const std::string& tactic, double duration)
{
    m.state.match.vorkaTactic = RivalSteering::tacticName(tactic);
    m.state.match.vorkaTacticUntil = RivalSteering::tacticDeadline(m.state.match.simTime, duration);
}

void driveOpponent(Match& m, double dt)
{
    MatchState::Progress& match = m.state.match;
    BotNode& player = m.player();
    BotNode& rival = m.opponent();
    const CombatantSystemsState& systems = m.systems(CombatantSlot::opponent);
    const double now = match.simTime;
    // An expired tactic is ignored, not erased. The view points into the stored name, which must
    // not change during this call.
    const std::string_view tactic =
        now < match.vorkaTacticUntil ? std::string_view(match.vorkaTactic) : "balanced";
    const Point p = player.position();
    const Point r = rival.position();
    Point target = RivalSteering::tacticTarget(tactic, p, player.zRotation(), r);

    const bool isWedge = rival.kind() == BotKind::wedge;
    const bool primaryOut = systems.primaryFailed && !isWedge;
    const auto& port = BotDamageGeometry::of(rival.kind()).flamePort();
    // With the primary weapon out, a working flame port becomes the weapon and the rival aims
    // that; without one it can only shove the player against a wall.
    const bool portUsable = primaryOut && port && systems.portAttached() && !systems.portJammed;
    if (primaryOut && !portUsable)
        target = RivalSteering::wallPinTarget(m.field(), p, r,
                                              rival.touchReach() + player.touchReach() + pinSpacing);

    const Vector v = target - r;
    const double gap = std::hypot(v.dx, v.dy);
    double heading = std::atan2(-v.dx, v.dy);
    // Keel approaches tail first while its primary works. The half turn added here and the negated
    // throttle further down belong together; changing one alone would drive it away from the
    // target.
    const bool tailFirst = rival.kind() == BotKind::keel && !systems.primaryFailed;
    if (tailFirst) heading += std::numbers::pi;
    if (portUsable) {
        const double s = port->outlet.x * rival.detail();
        // The outlet sits s to the side of the centre line, so the body is turned until the
        // outlet, not the centre, lines up with the target. With s = 10 and a gap of 50 that adds
        // asin(0.2), about 0.2 rad. The limit keeps the argument inside asin's domain at short
        // range.
        heading += std::asin(std::clamp(gap < 1 ? s : s / gap, -portAimLimit, portAimLimit));
    }
    double error = wrapAngle(heading - rival.zRotation());
    if (!std::isfinite(error)) error = 0;
    double reach =
        portUsable ? (port->outlet.y + flameMargin(rival.kind())) * rival.detail() : rival.weaponReach();
    reach += player.touchReach();
    rival.attacking = !primaryOut && gap < reach + RivalSteering::engageMargin &&
                      std::abs(error) < RivalSteering::engageHeading;

    const double moved = std::hypot(r.x - match.aiPrevious.x, r.y - match.aiPrevious.y);
    // Updated during recovery too, so the first slice afterwards measures one slice of movement
    // and not the whole recovery.
    match.aiPrevious = r;
    if (now >= match.aiRecoverUntil) {
        // Stuck time grows by dt when the last turn was blocked, or when motion was blocked at
        // under 20 units per second, and otherwise drains twice as fast. At dt = 1/60 it takes 14
        // stuck slices in a row from zero to pass 0.22 s.
        if (match.aiTurnBlocked || (moved < 20 * dt && match.blockedMotion[1]))
            match.aiStuckTime += dt;
        else
            match.aiStuckTime = std::max(match.aiStuckTime - 2 * dt, 0.0);
        if (match.aiStuckTime > RivalSteering::stuckLimit) {
            match.aiRecoveryDirection =
                RivalSteering::recoveryDirection(m.field(), bodyBounds(m, rival, m.field()), v);
            match.aiRecoverUntil = now + RivalSteering::recoveryTime;
            match.aiStuckTime = 0;
        }
    }

    RivalSteering::Drive drive;
    // A recovery begun just above already applies in this slice and overrides the tactic until its
    // deadline.
    if (now < match.aiRecoverUntil) {
        drive = RivalSteering::recoveryDrive(match.aiRecoveryDirection, rival.zRotation(),
                                             BotDriveGeometry::of(rival.kind()).preferredForwardSign());
    } else {
        drive.throttle = RivalSteering::closingThrottle(gap, reach, error, RivalSteering::standoff(tactic),
                                                        rival.detail());
        if (tailFirst) drive.throttle = -drive.throttle;
        drive.yaw = std::clamp(aimGain * error, -yawCap, yawCap);
    }
    match.aiTurnBlocked =
        !applyWheelDrive(m, CombatantSlot::opponent, drive.throttle, drive.yaw, RivalSteering::topSpeed, dt);
}

} // namespace clanktide
