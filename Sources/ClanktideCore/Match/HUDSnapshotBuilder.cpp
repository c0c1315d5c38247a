#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

namespace clanktide {

HUDSnapshot hudSnapshot(const Match& m)
{
    const MatchState& s = m.state;
    const BotNode& player = m.player();
    const BotNode& opponent = m.opponent();
    const MatchLifecycle& lifecycle = s.match.lifecycle;
    return HUDSnapshot(BotSelection{player.kind()}.displayName(), BotSelection{opponent.kind()}.displayName(),
                       player.hp, opponent.hp, s.match.timeLeft, player.resources.boostRemaining * 0.5,
                       player.resources.shieldRemaining, "", s.match.pausedMatch, s.match.matchOver,
                       HUDSnapshot::fullHP, HUDSnapshot::fullHP, s.match.mechanicsRoundID, s.match.simTime,
                       lifecycle.phase, lifecycle.countdownRemaining, lifecycle.result,
                       lifecycle.finishReason, hudSystems(s.combatants.systems[0]),
                       hudSystems(s.combatants.systems[1]), s.combat.hudMechanicsEvents);
}

HUDCombatantSystems hudSystems(const CombatantSystemsState&) { return {}; }

bool usesCommittedStrike(BotKind kind)
{
    if (kind == BotKind::dropforge) return true;
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) return false;
    const BotMechanism mechanism = blueprint->mechanism();
    return mechanism == BotMechanism::liftingPlate || mechanism == BotMechanism::closingJaws ||
           mechanism == BotMechanism::sweepingSaws;
}

bool playerUsesCommittedStrike(const Match& m) { return usesCommittedStrike(m.player().kind()); }

void emitHUD(Match&, HUDMechanicsEventKind, CombatantSlot, std::optional<std::string>,
             std::optional<platform::geometry::Point>)
{
}

} // namespace clanktide
