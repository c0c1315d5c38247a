/*
 * Turns the host's frame times into simulation: the elapsed time is measured, cut into equal
 * slices, and each slice counts down, fights or presents the result according to the phase. Calls
 * made on the way can pause, finish or reset the match, so the round number is taken beforehand
 * and compared afterwards, and work belonging to an old round is dropped. Within a fight slice the
 * order matters, because driving sets velocities, conditions override them, motion follows, and
 * weapons and hazards then act on the new positions.
 */
#include "ClanktideCore/Match/FrameLoop.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaHazards.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/DesktopPickups.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/ImpactResponse.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/MatchPrewarming.hpp"
#include "ClanktideCore/Match/PlayerDriving.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/RivalAI.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Vector;
namespace KeyCode = platform::shell::KeyCode;

namespace {

constexpr double tireSampleInterval = 1.0 / 24;
// Two turns a second, clockwise.
constexpr double wallSawBladeRate = -4 * std::numbers::pi;

// A reeled machine is pulled to this fraction of the other's reach, at most this fast.
constexpr double reelStandOff = 0.74;
constexpr double reelGain = 3.3;
constexpr double reelTopSpeed = 290;
// A caged machine stays within this half-box of the cage centre.
constexpr double cageHalfWidth = 37;
constexpr double cageHalfHeight = 28;

bool held(const MatchState::Input& input, std::uint16_t a, std::uint16_t b)
{
    return input.keys.contains(a) || input.keys.contains(b);
}

} // namespace

int sliceCount(double dt)
{
    // The negated test also sends NaN to a single slice.
    if (!(dt > 0)) return 1;
    double n = std::ceil(dt / sliceSeconds - 1e-9);
    // A frame of 0.02 s is 2.4 slices long and so runs 3. The cap keeps the conversion to int in
    // range.
    return n > 1 ? int(std::min(n, 1e9)) : 1;
}

void frameUpdate(Match& m, double t)
{
    // Returning before lastTick is stored lets the next finite time be measured from the last
    // finite one.
    if (!std::isfinite(t)) return;
    MatchState::Progress& match = m.state.match;
    double dt = firstFrameSeconds;
    double interval = 0;
    // Without a previous tick dt keeps its nominal value, but interval stays 0, so the statistics
    // receive no invented gap. A time that runs backwards counts as no time.
    if (match.lastTick) dt = interval = std::max(t - *match.lastTick, 0.0);
    if (match.lifecycle.phase == HUDMatchPhase::fight) dt = std::min(dt, match.timeLeft);
    // Stored before the early return, so the reference moves along during a pause and the paused
    // time is not simulated on resume.
    match.lastTick = t;
    if (!match.started || m.scene.isPaused() || match.pausedMatch) return;

    bool monitoring = m.scene.performanceMonitoringEnabled();
    double began = monitoring ? m.scene.uptime() : 0;
    // Comes before the slices, because countdownSlice checks whether the warm-up is complete
    // before it lets the fight begin.
    if (match.lifecycle.phase == HUDMatchPhase::countdown) advancePrewarming(m);
    step(m, dt);
    // The phase is read again, since step may have started or ended the fight.
    if (match.lifecycle.phase == HUDMatchPhase::fight && !match.matchOver) {
        showCondition(m, CombatantSlot::player);
        showCondition(m, CombatantSlot::opponent);
    }
    if (auto sound = m.scene.sound.lock())
        sound->update(match.lifecycle.phase, int(std::ceil(match.lifecycle.countdownRemaining)),
                      voice(m, CombatantSlot::player), voice(m, CombatantSlot::opponent), dt);
    if (auto backdrop =
            std::dynamic_pointer_cast<ArenaBackdrop>(m.nodes.world->childNode(ArenaBackdrop::nodeName)))
        backdrop->advanceLighting(dt, m.scene.reducedMotion());
    if (monitoring) m.state.performance.record(interval, m.scene.uptime() - began);
}

void step(Match& m, double dt)
{
    // A zero dt still runs one slice of zero length, so the phase logic and the knockout checks
    // happen anyway.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    int n = sliceCount(dt);
    double slice = dt / n;
    MatchState::Progress& match = m.state.match;
    const std::uint64_t roundID = match.mechanicsRoundID;
    // Tested before each slice: the previous one may have paused the match or begun another round,
    // and the remaining slices must not run on that.
    for (int i = 0; i < n && !match.pausedMatch && match.mechanicsRoundID == roundID; ++i) {
        // Read anew for each slice, so one frame can pass from the countdown into the fight and on
        // to the result.
        switch (match.lifecycle.phase) {
        case HUDMatchPhase::countdown:
            countdownSlice(m, slice);
            break;
        case HUDMatchPhase::fight:
            // A frame that began in the countdown was not capped to the fight clock, and rounding
            // can leave the last slice slightly long; min covers both.
            if (!match.matchOver) stepSlice(m, std::min(slice, match.timeLeft));
            break;
        case HUDMatchPhase::result:
            advanceResultPresentation(m, slice);
            break;
        }
    }
    setDigits(m, match.timeLeft);
    refreshHP(m);
}

void countdownSlice(Match& m, double s)
{
    MatchState::Progress& match = m.state.match;
    MatchLifecycle& lifecycle = match.lifecycle;
    double c = lifecycle.countdownRemaining;
    double whole = std::ceil(c);
    bool ready = m.scene.prewarming().complete() && match.arenaPrewarmed;
    if (!std::isfinite(s)) return;
    double used = std::min(c, s);
    lifecycle.countdownRemaining = std::max(c - used, 0.0);
    if (lifecycle.countdownRemaining > 0) {
        // The tick falls where the rounded-up second changes: going from 2.004 to 1.996 turns 3
        // into 2.
        if (std::ceil(lifecycle.countdownRemaining) != whole)
            m.nodes.backdrop->react(StadiumReaction::countdownTick, m.player().position(),
                                    StadiumTeam::neutral);
        return;
    }
    // The part of the slice beyond zero. With 0.003 left and a slice of 0.008, 0.005 goes to the
    // fight, or to the hold if the warm-up is not done.
    double leftover = s - used;
    bool live = false;
    if (ready) {
        lifecycle.phase = HUDMatchPhase::fight;
        live = true;
    } else {
        // The countdown stays at zero, so later slices come back here and add their whole length
        // until the warm-up is complete.
        lifecycle.prewarmHoldSeconds += leftover;
    }
    // After a hold the rounded second no longer changes, so live is needed to mark the start of
    // the fight.
    if (std::ceil(lifecycle.countdownRemaining) != whole || live)
        m.nodes.backdrop->react(StadiumReaction::countdownTick, m.player().position(), StadiumTeam::neutral);
    if (live && leftover > 0) stepSlice(m, std::min(leftover, match.timeLeft));
}

void stepSlice(Match& m, double dt)
{
    MatchState::Progress& match = m.state.match;
    if (match.matchOver || match.lifecycle.phase != HUDMatchPhase::fight) return;
    const std::uint64_t roundID = match.mechanicsRoundID;
    // Asked after stages that may interrupt the slice. The round number goes along so that a reset
    // can be told from the round in which the slice began.
    auto stop = [&] { return m.sliceInterrupted(roundID); };

    m.trace(FightStep::knockoutCheck);
    // Comes ahead of the clock, so a knockout that already stands is settled before this slice can
    // time out.
    resolveMatch(m);
    if (stop()) return;

    m.trace(FightStep::clock);
    match.simTime += dt;
    match.timeLeft -= dt;

    m.trace(FightStep::timeout);
    // The slice that empties the clock ends here, without driving, weapons or hazards. The exact
    // zero removes a rounding remainder.
    if (match.timeLeft <= 0) {
        match.timeLeft = 0;
        setDigits(m, 0);
        finish(m, timeoutTitle(m.player().kind(), m.player().hp, m.opponent().hp));
        return;
    }

    m.trace(FightStep::boostRequest);
    const MatchState::Input& input = m.state.input;
    bool forward = held(input, KeyCode::w, KeyCode::upArrow);
    bool back = held(input, KeyCode::s, KeyCode::downArrow);
    // Forward and back together cancel out, so boost needs exactly one of them.
    bool boost = forward != back && input.keys.contains(KeyCode::shift);

    m.trace(FightStep::verticalFlight);
    MatchState::Combatants& combatants = m.state.combatants;
    for (std::size_t i = 0; i < 2; ++i)
        combatants.groundedTime[i] = combatants.systems[i].flight.advance(dt);

    m.trace(FightStep::resources);
    // Only the player's multiplier is kept; the opponent never requests boost here.
    combatants.boostMultiplier = m.player().resources.advance(dt, boost);
    m.opponent().resources.advance(dt, false);

    m.trace(FightStep::specials);
    updateSpecials(m, dt);
    if (stop()) return;

    m.trace(FightStep::driving);
    drivePlayer(m, dt);
    driveOpponent(m, dt);

    m.trace(FightStep::conditionWindows);
    // Must follow driving, whose velocities it overrides, and precede the accepted motion.
    applyConditionWindows(m, CombatantSlot::player, dt);
    applyConditionWindows(m, CombatantSlot::opponent, dt);

    m.trace(FightStep::blockedMotionEmptied);
    // Cleared before both moves, or flags from the previous slice would carry over.
    match.blockedMotion = {false, false};

    m.trace(FightStep::acceptedMotion);
    moveAccepted(m, CombatantSlot::player, dt);
    if (stop()) return;
    moveAccepted(m, CombatantSlot::opponent, dt);
    if (stop()) return;

    m.trace(FightStep::weapons);
    spinBots(m, dt);
    resolveAfterPhysics(m);
    if (stop()) return;

    m.trace(FightStep::clamps);
    updateClamps(m, dt);

    m.trace(FightStep::blockingDebris);
    m.state.combat.blockingDebris.advance(dt, m.field());

    m.trace(FightStep::flames);
    updateFlames(m, dt);
    if (stop()) return;

    m.trace(FightStep::hammers);
    updateHammer(m, dt);
    if (stop()) return;

    m.trace(FightStep::wallSawBlade);
    // Scaled by dt, so the speed does not depend on the slice length; a full slice turns the blade
    // 6 degrees.
    if (const auto& blade = m.nodes.saw->blade())
        blade->setZRotation(blade->zRotation() + wallSawBladeRate * dt);

    m.trace(FightStep::sawBites);
    sawBite(m, CombatantSlot::player);
    sawBite(m, CombatantSlot::opponent);
    if (stop()) return;

    m.trace(FightStep::floorSaws);
    updateFloorSaws(m, dt);
    if (stop()) return;

    m.trace(FightStep::railHazards);
    updateRailHazards(m, dt);
    if (stop()) return;

    m.trace(FightStep::pickup);
    updatePickup(m);

    m.trace(FightStep::tires);
    if (match.simTime >= m.state.presentation.nextTireSample) {
        sampleTires(m, CombatantSlot::player);
        sampleTires(m, CombatantSlot::opponent);
        // Counted from now rather than from the old deadline, so a late sample is not followed by
        // a burst. At full slices this is about every fifth one.
        m.state.presentation.nextTireSample = match.simTime + tireSampleInterval;
    }

    m.trace(FightStep::finalKnockoutCheck);
    resolveMatch(m);
    // A finish here still lets the presentation catch up; a reset or pause from its callbacks does not.
    if (match.mechanicsRoundID != roundID || match.pausedMatch) return;

    m.trace(FightStep::botMechanics);
    applyBotMechanics(m);

    m.trace(FightStep::presentationRefresh);
    refreshPresentation(m);

    m.trace(FightStep::shadows);
    syncShadows(m);

    m.trace(FightStep::effectsAdvance);
    bool reduced = m.scene.reducedMotion();
    m.nodes.impactEffects->advance(dt, reduced);
    m.nodes.flamePresentation->advance(dt, reduced);

    m.trace(FightStep::camera);
    platform::geometry::Size size = m.scene.size();
    m.nodes.arenaCamera->setPosition({size.width / 2, size.height / 2});
}

void applyConditionWindows(Match& m, CombatantSlot slot, double dt)
{
    const ArenaCondition& c = m.condition(slot);
    double now = m.state.match.simTime;
    BotNode& bot = m.bot(slot);
    const BotNode& other = m.bot(otherSlot(slot));

    if (now < std::max(c.off, c.reeled)) {
        stopAttacking(bot);
        MatchState::Input& input = m.state.input;
        // Ends the player's held attack as well: the latch is released, the press is marked as
        // interrupted, and the pending strike is dropped so it does not outlast the window.
        if (slot == CombatantSlot::player && input.primaryLatched) {
            input.primaryLatched = false;
            input.primaryInterrupted = true;
            input.pendingStrike = false;
        }
    }
    platform::scene::PhysicsBody* body = bot.physicsBody();
    if (!body) return;
    // Reeling takes precedence over oil when both windows are open.
    if (now < c.reeled) {
        Vector d = other.position() - bot.position();
        double length = std::hypot(d.dx, d.dy);
        // The floor keeps the division finite when both centres coincide.
        double dist = std::max(length, 0.001);
        double gap = length - reelStandOff * other.touchReach();
        // With a reach of 50 the stand-off is 37, so a distance of 100 leaves a gap of 63 and a
        // speed of 207.9. The cap takes over at a gap of about 88. Inside the stand-off the
        // machine stops and is not pushed away.
        double speed = gap >= 0 ? std::min(reelGain * gap, reelTopSpeed) : 0;
        body->velocity = Vector{d.dx / dist * speed, d.dy / dist * speed};
    } else if (now < c.oil) {
        body->velocity = c.slip;
    }
    if (now < c.cage) {
        double h = std::max(dt, 0.0001);
        Point p = bot.position();
        Point centre = c.cageOrigin;
        Vector& v = body->velocity;
        // Limits the velocity to what reaches the box edge in one slice. At 30 right of the centre
        // and dt 1/120, at most 840 to the right is allowed; at 47, outside the box, the limit is
        // -1200 and drives the machine back. It comes after reel and oil so that it bounds them
        // too.
        v.dx = std::min((centre.x + cageHalfWidth - p.x) / h,
                        std::max(v.dx, (centre.x - cageHalfWidth - p.x) / h));
        v.dy = std::min((centre.y + cageHalfHeight - p.y) / h,
                        std::max(v.dy, (centre.y - cageHalfHeight - p.y) / h));
    }
}

void advanceResultPresentation(Match& m, double s)
{
    MatchState::Progress& match = m.state.match;
    if (!match.lifecycle.resultPending()) return;
    const std::uint64_t roundID = match.mechanicsRoundID;
    const std::uint64_t generation = match.presentationGeneration;
    // Copied before the result advances, because the later calls may change the state it comes
    // from.
    std::optional<std::string> title = match.lifecycle.resultTitle;
    bool done = match.lifecycle.advanceResult(s);
    m.nodes.impactEffects->advance(s, m.scene.reducedMotion());
    m.publishHUD();
    // Checked after the HUD is published and again after onResult, as either may move the match
    // on. The backdrop goes idle only if this result still stands.
    auto unchanged = [&] {
        return match.mechanicsRoundID == roundID && match.presentationGeneration == generation &&
               match.lifecycle.phase == HUDMatchPhase::result;
    };
    if (!done || !unchanged() || !title) return;
    if (m.scene.onResult) m.scene.onResult(*title);
    if (unchanged()) m.nodes.backdrop->setMatchIdle(true);
}

void parkVelocities(Match& m)
{
    for (CombatantSlot slot : bothSlots) {
        BotNode& bot = m.bot(slot);
        platform::scene::PhysicsBody* body = bot.physicsBody();
        // Needs a restore before the next park, since a second park would store the zeros written
        // here. Without a body, zero is stored.
        m.state.combatants.heldVelocities[slotIndex(slot)] = body ? body->velocity : Vector{0, 0};
        if (body) body->velocity = {0, 0};
    }
}

void restoreVelocities(Match& m)
{
    for (CombatantSlot slot : bothSlots) {
        auto& heldVelocity = m.state.combatants.heldVelocities[slotIndex(slot)];
        // An empty entry means nothing is parked, so a restore without a park, or a second one,
        // leaves the velocity alone.
        if (!heldVelocity) continue;
        if (platform::scene::PhysicsBody* body = m.bot(slot).physicsBody()) body->velocity = *heldVelocity;
        heldVelocity.reset();
    }
}

} // namespace clanktide
