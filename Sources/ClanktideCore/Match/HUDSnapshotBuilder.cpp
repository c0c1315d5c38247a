/*
 * Turns the live match into the record and text lines the HUD shows. hudSnapshot gathers hit
 * points, clocks, lifecycle, both machines' systems and the stored call-outs, and asks
 * attackStatus, specialStatus and playerCondition for the player's lines. Those are chains of
 * rules in which the order decides what is shown. They only read the match; emitHUD is what
 * changes it, adding the events that later snapshots carry.
 */
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"

#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace clanktide {

namespace {

// Whole seconds rounded up, clamped before the conversion.
long long ceilSeconds(double seconds)
{
    // 2.1 gives 3 and -0.5 gives 0. NaN and infinities give 0, since converting them to an integer
    // is undefined.
    return std::isfinite(seconds) ? static_cast<long long>(std::ceil(std::clamp(seconds, -1e12, 1e12))) : 0;
}

// The status line, the condition line and the snapshot all ask here, so the wedge's exception
// holds alike in each.
bool primaryFailed(const CombatantSystemsState& systems)
{
    return systems.kind != BotKind::wedge && systems.primaryFailed;
}

} // namespace

std::string upperCased(std::string_view text)
{
    std::string out(text);
    // The unsigned char matters: toupper is undefined for the negative values a plain char may
    // hold.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

bool playerPrimaryFailed(const Match& m) { return primaryFailed(m.systems(CombatantSlot::player)); }

bool playerHeldDown(const Match& m)
{
    const ArenaCondition& c = m.condition(CombatantSlot::player);
    // Both fields are points in simulation time, not durations, so the later one decides: with off
    // at 12 and reeled at 15 the player is held until 15.
    return m.state.match.simTime < std::max(c.off, c.reeled);
}

std::string attackStatus(const Match& m)
{
    const CombatantSystemsState& systems = m.systems(CombatantSlot::player);
    const BotNode& player = m.player();
    // The first match wins. A failed primary hides everything else, the wedge gets its fixed line
    // before any weapon state is read, and an interrupted primary outranks a live weapon.
    if (primaryFailed(systems)) return "WEAPON DISABLED";
    if (systems.kind == BotKind::wedge) return "DRIVE INTO ARMOR";
    if (m.state.input.primaryInterrupted) return "HIT \u00b7 SPACE TO RESTART";
    if (player.weaponIsLive()) return "WEAPON ACTIVE";
    // Comes before the attacking test, so a stroke under way is not shown as spinning up.
    if (playerUsesCommittedStrike(m) && player.hammerPhase > 0) return "STRIKE COMMITTED";
    if (player.attacking) return "SPINNING UP";
    return "WEAPON READY";
}

std::string specialStatus(BattleGear gear, double ready, double simTime,
                          const std::optional<PlayerGearLine>& active)
{
    // Only a drone, oil, a caught hook or a saw replaces the cooldown; any other live effect falls
    // through to the line at the end.
    if (active) {
        const BattleGear g = active->gear;
        if (g == BattleGear::drone || g == BattleGear::oil || (g == BattleGear::hook && active->attached))
            return upperCased(g.rawValue()) + "  " + std::to_string(ceilSeconds(active->remaining)) +
                   "s ACTIVE";
        if (g == BattleGear::saw) {
            char text[48];
            // The clamp bounds the number's length, so the text fits the buffer. The 4.5 repeats
            // GearHits::sawSplit.seconds as plain text and must be changed along with it.
            std::snprintf(text, sizeof text, "SAW CONTACT  %.1f / 4.5s",
                          std::isfinite(active->cut) ? std::clamp(active->cut, -1e9, 1e9) : 0.0);
            return text;
        }
    }
    // With ready at 30 and simTime at 17.5 this is 13. It falls below 1 once simTime reaches
    // ready, and the prompt appears.
    const long long k = ceilSeconds(ready - simTime);
    return (k < 1 ? std::string("PRESS E  \u00b7  ") : std::to_string(k) + "s  \u00b7  ") +
           upperCased(gear.rawValue());
}

std::optional<std::string> playerCondition(const Match& m)
{
    const MatchState& s = m.state;
    const double now = s.match.simTime;
    const std::optional<std::string> label = m.condition(CombatantSlot::player).label(now);
    const bool failed = primaryFailed(m.systems(CombatantSlot::player));
    // Later rules overwrite earlier ones from here on, while label keeps the machine's own
    // condition for the last test. The latch text only fills a gap.
    std::optional<std::string> text = label;
    if (!text && s.input.primaryLatched && !failed)
        text = playerUsesCommittedStrike(m) ? "AUTO CYCLE" : "ROTOR ON";
    // The rearm prompt replaces even a condition label, except while the player is held down.
    if (s.input.primaryInterrupted && !failed && !playerHeldDown(m)) text = "SPACE TO REARM";
    const auto& notice = s.pickup.pickupNotice;
    // Tests label rather than text, so a notice may cover the latch text but not a condition.
    if (notice && !s.input.primaryInterrupted && now < notice->until && !label) text = notice->text;
    return text;
}

HUDSnapshot hudSnapshot(const Match& m)
{
    const MatchState& s = m.state;
    const BotNode& player = m.player();
    const BotNode& opponent = m.opponent();
    const MatchLifecycle& lifecycle = s.match.lifecycle;
    // The arguments go by position, player before opponent, and many neighbours share a type, so a
    // swapped pair would still compile.
    HUDSnapshot snapshot(
        upperCased(player.kind().rawValue()), upperCased(opponent.kind().rawValue()), player.hp, opponent.hp,
        s.match.timeLeft, player.resources.boostRemaining * 0.5, player.resources.shieldRemaining,
        attackStatus(m), s.match.pausedMatch, s.match.matchOver, HUDSnapshot::fullHP, HUDSnapshot::fullHP,
        s.match.mechanicsRoundID, s.match.simTime, lifecycle.phase, lifecycle.countdownRemaining,
        lifecycle.result, lifecycle.finishReason, hudSystems(s.combatants.systems[0]),
        hudSystems(s.combatants.systems[1]), s.combat.hudMechanicsEvents);
    // The live gear effects are not kept by the match yet: the line is the cooldown's.
    std::optional<PlayerGearLine> live;
    // With a live effect its values go to specialStatus; with none, live stays empty and the
    // cooldown is shown.
    if (const GearEffect* effect = firstGearEffect(m, CombatantSlot::player))
        live = PlayerGearLine{effect->gear, effect->remaining, effect->cut, effect->attached};
    snapshot.specialStatus =
        specialStatus(player.kind().gear(), m.condition(CombatantSlot::player).ready, s.match.simTime, live);
    snapshot.playerCondition = playerCondition(m);
    // The opponent gets its condition label alone, since the latch, the rearm prompt and the
    // notice concern the player.
    snapshot.opponentCondition = m.condition(CombatantSlot::opponent).label(s.match.simTime);
    return snapshot;
}

HUDCombatantSystems hudSystems(const CombatantSystemsState& state)
{
    HUDCombatantSystems systems;
    for (const WheelDamageSnapshot& wheel : state.wheels()) {
        ++systems.installedWheelCount;
        // A detached wheel counts as failed too: four wheels with one jammed and one detached give
        // 4 installed, 2 failed and 1 detached.
        if (wheel.condition == WheelCondition::jammed || wheel.condition == WheelCondition::detached)
            ++systems.failedWheelCount;
        if (wheel.condition == WheelCondition::detached) ++systems.detachedWheelCount;
    }
    systems.primaryDisabled = primaryFailed(state);
    systems.isAirborne = state.flight.airborne();
    const auto& catalog = BotDamageGeometry::catalog();
    const auto geometry = catalog.find(state.kind);
    // The flame summary is filled only for kinds whose catalog geometry has a flame port; for
    // others it keeps its default.
    if (geometry != catalog.end() && geometry->second.flamePort()) {
        const FlameResource& flame = state.flame;
        HUDFlameState f;
        // A capacity of zero gives an empty gauge instead of a division by zero.
        f.fuelFraction = flame.profile.capacity > 0 ? flame.fuelSeconds / flame.profile.capacity : 0;
        f.rechargeSecondsRemaining = flame.rechargeRemaining;
        f.isRecharging = flame.rechargeRemaining > 0;
        f.isFiring = flame.firing;
        f.isOperable = state.portAttached() && !state.portJammed;
        systems.flame = f;
    }
    return systems;
}

bool usesCommittedStrike(BotKind kind)
{
    // Answered before the blueprint is looked up, as a kind without one returns false below.
    if (kind == BotKind::dropforge) return true;
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) return false;
    const BotMechanism mechanism = blueprint->mechanism();
    return mechanism == BotMechanism::liftingPlate || mechanism == BotMechanism::closingJaws ||
           mechanism == BotMechanism::sweepingSaws;
}

bool playerUsesCommittedStrike(const Match& m) { return usesCommittedStrike(m.player().kind()); }

void emitHUD(Match& m, HUDMechanicsEventKind kind, CombatantSlot slot, std::optional<std::string> componentID,
             std::optional<platform::geometry::Point> point)
{
    MatchState& s = m.state;
    std::vector<HUDMechanicsEvent>& events = s.combat.hudMechanicsEvents;
    HUDMechanicsEvent event;
    event.roundID = s.match.mechanicsRoundID;
    // The counter goes up with each event and is not reset here, so ids keep rising after old
    // entries are dropped.
    event.id = ++s.combat.hudEventID;
    event.slot = slot;
    event.kind = kind;
    event.componentID = std::move(componentID);
    event.simulationTime = s.match.simTime;
    event.worldPosition = point;
    // Trimmed before the push to leave room for one: at 64 entries the oldest goes, 63 stay, and
    // the new one makes 64 again.
    if (events.size() >= hudEventLimit) events.erase(events.begin(), events.end() - (hudEventLimit - 1));
    events.push_back(std::move(event));
}

} // namespace clanktide
