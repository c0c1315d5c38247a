/*
 * Turns held keys and the mouse aim into a throttle and a yaw request, then moves a machine
 * through one time slice. drivePlayer builds the request, decides whether the weapon is engaged
 * and hands over to applyWheelDrive, which takes either slot, so the rival is driven by the same
 * rules. There the arena conditions alter the request, a per-side steering memory smooths the yaw,
 * and the wheel model returns a new velocity and spin. The resulting turn is tried last and taken
 * back if it pushes the machine deeper into something.
 */
#include "ClanktideCore/Match/PlayerDriving.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"
#include "ClanktideCore/Model/Geometry/AngleWrap.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

namespace {

using platform::geometry::Point;
namespace KeyCode = platform::shell::KeyCode;

// Conditions that cut the drive, and how they scale it.
constexpr double slowFactor = 0.34;
constexpr double clutterFactor = 0.32;
constexpr double overdriveFactor = 1.5;
// Used as a time in seconds: over this last stretch of a recovery the grip climbs back to full.
// The lowest grip is 1 - gripLoss.
constexpr double gripFloor = 0.12;
constexpr double gripLoss = 0.88;
constexpr double turnThreshold = 1e-7;
constexpr double refusalSlack = 1e-6;
// The wedge's weapon is its body: it strikes while driving forward.
constexpr double wedgeThrottle = 0.12;
constexpr double wedgeSpeed = 18;

bool heldEither(const std::set<std::uint16_t>& keys, std::uint16_t a, std::uint16_t b)
{
    return keys.contains(a) || keys.contains(b);
}

// The deadline itself no longer counts, which matches the weapon test in drivePlayer: both treat a
// condition as over once now reaches it.
bool active(double deadline, double now) { return now < deadline; }

} // namespace

namespace Driving {

Request request(const std::set<std::uint16_t>& keys, bool aimArmed, Point aim, Point position, double heading,
                BotKind kind)
{
    const double forward = heldEither(keys, KeyCode::w, KeyCode::upArrow) ? 1 : 0;
    const double back = heldEither(keys, KeyCode::s, KeyCode::downArrow) ? 1 : 0;
    const double right = heldEither(keys, KeyCode::d, KeyCode::rightArrow) ? 1 : 0;
    const double left = heldEither(keys, KeyCode::a, KeyCode::leftArrow) ? 1 : 0;
    Request out;
    out.yaw = (right - left) * -turnRate;
    // Left and right held together cancel to a yaw of 0 but still count as steering, so the mouse
    // aim stays out of it.
    const bool steering = right != 0 || left != 0;
    if (!steering && aimArmed && std::isfinite(aim.x) && std::isfinite(aim.y)) {
        const double dx = aim.x - position.x, dy = aim.y - position.y;
        if (std::hypot(dx, dy) > aimDeadZone) {
            // Heading 0 faces +y and grows counter-clockwise, so an aim point straight to the
            // right (dx 1, dy 0) gives -pi/2.
            double target = std::atan2(-dx, dy);
            if (kind == BotKind::keel) target += std::numbers::pi;
            const double error = wrapAngle(target - heading);
            // Proportional steering: an error of 0.5 rad asks for 2.5 rad/s, and from 1.3 rad on
            // the request stays at turnRate.
            if (std::isfinite(error)) out.yaw = std::clamp(aimGain * error, -turnRate, turnRate);
        }
    }
    out.throttle = (forward - back) * BotDriveGeometry::of(kind).preferredForwardSign();
    return out;
}

// Full grip once the recovery is over, otherwise a linear ramp: 0.12 while 0.12 s or more remain,
// 0.56 with 0.06 s left. The negated comparison also gives full grip for a NaN.
double grip(double until, double now)
{
    if (!(until >= now)) return 1;
    return 1 - gripLoss * std::min((until - now) / gripFloor, 1.0);
}

} // namespace Driving

void drivePlayer(Match& m, double dt)
{
    BotNode& bot = m.player();
    MatchState::Input& input = m.state.input;
    const Driving::Request wanted =
        Driving::request(input.keys, input.aimArmed, input.aim, bot.position(), bot.zRotation(), bot.kind());

    const CombatantSystemsState& systems = m.systems(CombatantSlot::player);
    const ArenaCondition& condition = m.condition(CombatantSlot::player);
    const double now = m.state.match.simTime;
    const bool isWedge = bot.kind() == BotKind::wedge;
    bool latch = input.primaryLatched;
    if (isWedge) {
        const double heading = bot.zRotation();
        const platform::scene::PhysicsBody* body = bot.physicsBody();
        const double forwardSpeed =
            body ? body->velocity.dy * std::cos(heading) - body->velocity.dx * std::sin(heading) : 0;
        // For the wedge this replaces the latched input. The throttle read here is the one left by
        // the previous slice, because applyWheelDrive stores the new one further down.
        latch = m.state.combatants.throttle[0] > wedgeThrottle || forwardSpeed > wedgeSpeed;
    }
    bot.attacking = (!systems.primaryFailed || isWedge) && now >= std::max(condition.off, condition.reeled) &&
                    (latch || input.mouseHeld || input.pendingStrike);
    // Cleared even when the weapon could not engage, so a strike asked for while it is disabled is
    // dropped, not saved up.
    input.pendingStrike = false;

    applyWheelDrive(m, CombatantSlot::player, wanted.throttle, wanted.yaw,
                    m.state.combatants.boostMultiplier * Driving::topSpeed, dt);
}

bool applyWheelDrive(Match& m, CombatantSlot slot, double throttle, double yaw, double speed, double dt)
{
    BotNode& bot = m.bot(slot);
    platform::scene::PhysicsBody* body = bot.physicsBody();
    if (!body) return true;
    const std::size_t side = slotIndex(slot);
    const ArenaCondition& condition = m.condition(slot);
    const double now = m.state.match.simTime;
    MatchState::Combatants& combatants = m.state.combatants;

    double topSpeed = speed;
    const bool noDrive = active(condition.off, now) || active(condition.reeled, now) ||
                         active(condition.net, now) || active(condition.oil, now);
    // Oil leaves before the steering memory, stored throttle, velocity and spin are touched, so
    // all of them keep their last values. The other cuts zero the request and still run the wheel
    // model.
    if (noDrive) {
        // A skidding machine slides on with what it had.
        if (active(condition.oil, now)) return true;
        throttle = 0;
        yaw = 0;
        if (active(condition.xp, now)) topSpeed *= slowFactor;
    } else {
        if (active(condition.reverse, now)) {
            throttle = -throttle;
            yaw = -yaw;
        }
        if (active(condition.xp, now)) {
            // Slowdowns multiply: with clutter as well, the yaw falls to 0.34 * 0.32, about 0.11
            // of the request.
            yaw *= slowFactor;
            topSpeed *= slowFactor;
        }
        if (active(condition.clutter, now)) yaw *= clutterFactor;
    }
    if (active(condition.power, now)) topSpeed *= overdriveFactor;

    m.state.match.coupledStaticTurns[side] = false;
    double& memory = combatants.steeringInputs[side];
    // Exponential smoothing toward the requested yaw, which keeps the response independent of the
    // slice length. At dt = 1/60 each slice covers about 23 % of the remaining difference.
    memory += (1 - std::exp(-Driving::steeringResponse * dt)) * (yaw - memory);
    if (noDrive) memory = 0;
    const double commanded = memory;
    combatants.throttle[side] = throttle;

    // Lost grip shortens the time the wheels act instead of weakening the motor force. The turn
    // further down still uses the whole dt.
    const double forceTime = Driving::grip(bot.tractionRecoveryUntil, now) * combatants.groundedTime[side];
    const double force = slot == CombatantSlot::player ? Driving::motorForce * combatants.boostMultiplier
                                                       : Driving::motorForce;

    WheelDrive::Step step;
    step.kind = bot.kind();
    step.scale = bot.detail();
    step.mass = body->mass;
    step.velocity = body->velocity;
    step.angularVelocity = bot.driveAngularVelocity;
    step.heading = bot.zRotation();
    step.throttle = throttle;
    step.yawRequest = commanded;
    step.maximumSpeed = topSpeed;
    step.motorForce = force;
    step.dt = forceTime;
    const std::vector<WheelDamageSnapshot> wheels = m.systems(slot).wheels();
    // An empty wheel list counts as healthy; a single wheel in another condition switches to the
    // per-wheel model.
    const bool healthy = std::all_of(wheels.begin(), wheels.end(), [](const WheelDamageSnapshot& w) {
        return w.condition == WheelCondition::healthy;
    });
    const WheelDrive::Motion motion = healthy ? WheelDrive::healthy(step) : WheelDrive::damaged(step, wheels);
    body->velocity = motion.velocity;
    bot.driveAngularVelocity = motion.angularVelocity;

    const double turn = dt * motion.angularVelocity;
    if (std::abs(turn) > turnThreshold) {
        const double theta0 = bot.zRotation();
        // Compared with the overlap before the turn, not with zero, so a machine that already
        // overlaps something can still turn its way out.
        const double before = penetration(m, slot);
        bot.setZRotation(theta0 + turn);
        if (penetration(m, slot) > before + refusalSlack) {
            // Must be read while the refused heading is still set; after the restore below it
            // would describe the old pose.
            const bool touching = !staticContacts(m, slot).empty();
            bot.setZRotation(theta0);
            body->angularVelocity = 0;
            // Without a static contact the spin is dropped and false returned, which driveOpponent
            // counts toward being stuck. Against a static one the drive spin is kept and the side
            // is flagged instead.
            if (!touching) {
                bot.driveAngularVelocity = 0;
                return false;
            }
            m.state.match.coupledStaticTurns[side] = true;
        } else {
            body->angularVelocity = 0;
        }
    }
    return true;
}

} // namespace clanktide
