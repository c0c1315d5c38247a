/*
 * Brings a match to its starting state and exchanges machines in it. A new match adopts the rival,
 * if one is given, then the player's machine, and ends in the reset; a rematch goes straight to
 * the reset. Adoption carries the old node's live values to the new one, while the reset
 * overwrites health, timers and systems, so adoption has to come first for the reset to build them
 * for the final kinds.
 */
#include "ClanktideCore/Match/MatchStart.hpp"

#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/DesktopPickups.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/SceneLayout.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Vector;
using platform::scene::NodePtr;

namespace {

void showFloorSaws(Match& m)
{
    // The snapshot is set by hand to zero exposure, so the nodes show lowered blades as soon as
    // the reset is done. The loop stops at the shorter list, as nodes and states are sized
    // separately.
    const auto& states = m.state.hazards.floorSawStates;
    for (std::size_t i = 0; i < m.nodes.floorSawNodes.size() && i < states.size(); ++i) {
        FloorSawSnapshot snapshot;
        snapshot.phase = states[i].phase;
        snapshot.exposure = 0;
        snapshot.bladePhase = 0;
        snapshot.polygons = FloorSawGeometry::exposedPolygons(0, 0);
        m.nodes.floorSawNodes[i]->apply(snapshot);
    }
}

// Machines, wear and marks back to a round's start.
void restoreMachine(Match& m, CombatantSlot slot)
{
    releaseMeltShell(m, slot, true);
    BotNode& bot = m.bot(slot);
    bot.setHidden(false);
    bot.tractionRecoveryUntil = 0;
    // The scars hang under the panel itself, but the bare patch is its sibling, named after the
    // panel, so it has to be looked up through the parent.
    for (const NodePtr& panel : bot.wearPanels()) {
        panel->setHidden(false);
        if (NodePtr scars = panel->childNode("impact-scars")) scars->removeFromParent();
        if (platform::scene::Node* parent = panel->parent())
            if (NodePtr bare = parent->childNode("bare-" + panel->name())) bare->removeFromParent();
    }
    for (const char* name : {"melt-hole", "restraint", "condition-badge"})
        for (const NodePtr& child : bot.childNodes(name))
            child->removeFromParent();
}

} // namespace

void startMatch(Match& m, BotSelection selection, std::optional<BotSelection> circuitOpponent)
{
    m.state.match.circuitMatch = circuitOpponent.has_value();
    // Without a rival the opponent's side keeps the machine it already has.
    if (circuitOpponent) adopt(m, circuitOpponent->kind, CombatantSlot::opponent);
    m.scene.setGameplayInputEnabled(true);
    adopt(m, selection.kind, CombatantSlot::player);
    resetSim(m, true);
}

// No machine is adopted and circuitMatch is left alone, so a circuit bout is repeated as one.
void rematchSelected(Match& m) { resetSim(m, true); }

void applyVerifiedFinish(Match& m, std::optional<std::string> finishID)
{
    // Stored as well as applied, because adopt() dresses a later player node from this value.
    m.state.combatants.verifiedFinish = std::move(finishID);
    BotSurfaceArt::applyFinish(m.player(), m.state.combatants.verifiedFinish);
}

void adopt(Match& m, BotKind kind, CombatantSlot side)
{
    MatchState& s = m.state;
    const std::size_t i = slotIndex(side);
    const bool playerSide = side == CombatantSlot::player;

    // Cleared before the early return, so that adopting the same kind forgets the patches too.
    s.presentation.patchPositions[i].clear();
    // A shared copy, not a reference: the world and the machine slot both let go of the old node
    // further down.
    std::shared_ptr<BotNode> old = m.nodes.machines[i];
    if (old->kind() == kind) return;
    if (playerSide) {
        s.input.primaryLatched = false;
        s.input.primaryInterrupted = false;
        s.input.specialPressed = false;
    }
    removeGear(m, side);
    m.systems(side).migrate(kind);
    refreshCombatGeometry(m, side);
    s.combat.flames[i].reset();

    std::shared_ptr<BotNode> fresh = BotNode::make(kind, 1.5, playerSide);

    // Swapping never lets a weapon strike sooner than the old one could have.
    double ready = std::max(s.combatants.selectionWeaponReadyAt[i].value_or(0),
                            old->lastWeaponTime + strikeInterval(old->kind()));
    // The old gate has already entered the maximum, so a chain of quick swaps cannot shorten the
    // wait. At match time 10, a dropforge that last struck at 9.9 gives 9.9 + 0.48 = 10.38 and the
    // gate is set; had it struck at 9.0, 9.48 is past and the gate stays empty.
    s.combatants.selectionWeaponReadyAt[i].reset();
    if (s.match.simTime < ready) s.combatants.selectionWeaponReadyAt[i] = ready;
    // Hazard gates are kept by side, so they carry over as they stand.

    fresh->setPosition(old->position());
    fresh->setZRotation(old->zRotation());
    fresh->hp = old->hp;
    fresh->resources = old->resources;
    // The next swap works out its gate from this time, so the new node must not start with one of
    // its own.
    fresh->lastWeaponTime = old->lastWeaponTime;
    fresh->lastSawTime = old->lastSawTime;
    fresh->lastRamTime = old->lastRamTime;
    fresh->driveAngularVelocity = old->driveAngularVelocity;
    const CombatantSystemsState& systems = m.systems(side);
    // A weapon that has failed stays at the angle where it stopped, except on a wedge. The systems
    // were migrated above, so this reads the failure as it stands for the new kind.
    if (systems.primaryFailed && systems.failedPhase && kind != BotKind::wedge)
        fresh->weaponAngle = *systems.failedPhase;
    fresh->resetVisualMotion();
    // Built after the copies, because it reads the position, heading and weapon angle they set.
    fresh->pose = WeaponPose{
        kind,           fresh->position(), fresh->zRotation(), fresh->weaponAngle, fresh->weaponIsLive(),
        fresh->detail()};

    // A parked velocity stays parked, now for the new machine; otherwise the velocity carries over.
    if (platform::scene::PhysicsBody* body = fresh->physicsBody()) {
        const platform::scene::PhysicsBody* oldBody = old->physicsBody();
        // The parked velocity itself stays in heldVelocities, which is untouched here, so the zero
        // loses nothing.
        body->velocity = s.combatants.heldVelocities[i] ? Vector{0, 0}
                         : oldBody                      ? oldBody->velocity
                                                        : Vector{0, 0};
    }

    releaseMeltShell(m, side, false);
    old->removeFromParent();
    m.nodes.world->addChild(fresh);
    m.nodes.machines[i] = fresh;
    // A new machine is neither blocked nor turning against furniture yet.
    s.match.blockedMotion[i] = false;
    s.match.coupledStaticTurns[i] = false;
    if (playerSide) {
        s.input.pendingStrike = false;
        BotSurfaceArt::applyFinish(*fresh, s.combatants.verifiedFinish);
    }

    // These helpers are given the match and a side, not a node, so they run only once the slot
    // holds the new machine.
    resizeShadow(m, side);
    enforcePrimaryGate(m, side);
    applyBotMechanics(m);
    refreshPresentation(m);
    refreshRoster(m);
    if (s.match.started) clampBots(m);
    syncShadows(m);
}

// Clears leftovers from the scene first, then resets the values, then lets the nodes show them.
// The machines stay in their slots, so their kinds carry into the next round.
void resetSim(Match& m, bool countdown)
{
    MatchState& s = m.state;
    MatchNodes& n = m.nodes;

    removeAllGear(m);
    // Walks a copy of the child list, since removing a child changes the world's own list during
    // the loop.
    for (const NodePtr& child : std::vector<NodePtr>(n.world->children()))
        if (child->name() == "round-debris" || child->name().starts_with("window-cage-"))
            child->removeFromParent();
    restoreMachine(m, CombatantSlot::player);
    restoreMachine(m, CombatantSlot::opponent);

    s.input.primaryLatched = false;
    s.input.primaryInterrupted = false;
    s.input.specialPressed = false;

    // Must precede the pickup draw and the floor-saw schedules below, which both use this round's
    // streams.
    m.random.beginRound();
    s.match.conditions = {};
    s.combatants.steeringInputs = {0, 0};
    s.match.aiSpecialReadyAt = 2.5;
    s.pickup.pickupNotice.reset();

    s.pickup.pickupIndex = MatchRandom::below(m.random.pickups, int(DesktopPickup::count));
    s.pickup.nextPickupCycle = 9;
    n.skill->show(DesktopPickup::allCases()[std::size_t(s.pickup.pickupIndex)]);

    s.match.lifecycle = MatchLifecycle::fresh(countdown);
    s.match.arenaPrewarmed = false;
    s.combat.hudMechanicsEvents.clear();
    s.combat.hudEventID = 0;

    s.match.pausedMatch = false;
    s.match.matchOver = false;
    s.input.keys.clear();
    s.input.aimArmed = false;
    s.input.pendingStrike = false;

    s.match.timeLeft = 120;
    // With no earlier time to measure from, the first frame cannot count the time that passed
    // before the reset.
    s.match.lastTick.reset();
    // Match time starts again at zero, so gates held in match time have to be cleared with it,
    // such as the hazard, pickup and strike gates below. One left at 80 would still be closed 79 s
    // into the new match.
    s.match.simTime = 0;
    s.presentation.nextTireSample = 0;
    // Actions are stopped before hiding, so a running one cannot go on changing the mark.
    for (auto& mark : n.tireMarks) {
        mark->removeAllActions();
        mark->setHidden(true);
    }
    for (auto& patches : s.presentation.patchPositions)
        patches.clear();

    s.hazards.hammerTime = 0;
    s.hazards.slamLatched.clear();
    s.hazards.railHazardNext = {};
    s.hazards.floorSawNextHit = {};
    // A fixed saw seed replaces this one value only; the pickup above is still drawn from the
    // round seed.
    std::uint64_t sawSeed = s.hazards.fixedFloorSawSeed.value_or(m.random.floorSawSeed);
    auto schedules = floorSawSchedules(sawSeed);
    s.hazards.floorSawStates.assign(schedules.begin(), schedules.end());
    showFloorSaws(m);
    s.combatants.selectionWeaponReadyAt = {};

    for (CombatantSlot slot : bothSlots) {
        BotNode& bot = m.bot(slot);
        bot.hp = 100;
        // Ten seconds before the match begins, so any wait shorter than that, counted from these
        // times, is already over at time 0.
        bot.lastRamTime = -10;
        bot.lastSawTime = -10;
        bot.resetAttack();
        bot.resources = MatchResources{};
        // Made anew for the kind now in the slot, dropping whatever damage adoption migrated. The
        // geometry is refreshed afterwards because it depends on this state.
        m.systems(slot) = CombatantSystemsState(bot.kind());
        refreshCombatGeometry(m, slot);
    }
    // Left as they were, the next countdown's motor voices would play the last match's throttle.
    s.combatants.throttle = {0, 0};
    s.combatants.boostMultiplier = 1;
    s.combatants.groundedTime = {0, 0};

    s.combat.blockingDebris = BlockingDebris{};
    s.combat.flames = {};
    s.combatants.phaseVelocity = {0, 0};
    s.combat.componentTransitions.clear();
    // Counted up, not cleared, so a holder of an older number can tell that a new round began;
    // ChasePilot compares it to arm its weapon again.
    ++s.match.mechanicsRoundID;
    s.combat.componentEventID = 0;
    s.combat.pendingComponentDamage.clear();
    s.pickup.pickupAvailableAt = 0;

    n.impactEffects->reset();
    n.flamePresentation->reset();

    s.match.maximumAcceptedSegment = 0;
    s.match.coupledStaticTurns = {false, false};
    s.match.blockedMotion = {false, false};
    s.match.aiStuckTime = 0;
    s.match.aiRecoverUntil = 0;
    s.match.aiTurnBlocked = false;
    s.input.mouseHeld = false;
    m.scene.physicsWorld().speed = 1;

    n.skill->collected = false;
    n.skill->setHidden(false);
    placeBots(m);
    relocatePickup(m);
    if (n.veil) n.veil->setHidden(true);
    if (n.banner) n.banner->setHidden(true);

    // Without a countdown the hammers are spread evenly over one cycle: four of them start at 0, a
    // quarter, a half and three quarters. With a countdown they all start at 0. An empty list
    // never reaches the division.
    const double count = double(n.hammers.size());
    for (std::size_t i = 0; i < n.hammers.size(); ++i)
        n.hammers[i]->apply(
            countdown ? 0
                      : std::fmod(double(i) * Combat::hammerCycleSeconds / count, Combat::hammerCycleSeconds),
            0);
    for (auto& screw : n.screws)
        screw->apply(0);

    // The cast yields null when the world has no such backdrop, and the step is skipped. It
    // follows placeBots, so the reaction gets the player's starting position.
    if (auto backdrop =
            std::dynamic_pointer_cast<ArenaBackdrop>(n.world->childNode(ArenaBackdrop::nodeName))) {
        backdrop->setMatchIdle(false);
        if (countdown)
            backdrop->react(StadiumReaction::countdownTick, m.player().position(), StadiumTeam::neutral);
    }
    // The displays come last, since they show the health, clock and systems set above.
    applyBotMechanics(m);
    refreshPresentation(m);
    refreshHP(m);
    setDigits(m, s.match.timeLeft);
    m.engaged(true);
}

} // namespace clanktide
