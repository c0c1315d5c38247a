#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <optional>
#include <string>

namespace clanktide {

// The match's HUD record, built from the live state.
HUDSnapshot hudSnapshot(const Match& m);
// One machine's systems as the HUD summarises them.
HUDCombatantSystems hudSystems(const CombatantSystemsState& state);
// The player's weapon fires one committed stroke per trigger rather than spinning.
bool playerUsesCommittedStrike(const Match& m);
// Whether a machine of `kind` does.
bool usesCommittedStrike(BotKind kind);
// Records one mechanics call-out for a side's machine.
void emitHUD(Match& m, HUDMechanicsEventKind kind, CombatantSlot slot, std::optional<std::string> componentID,
             std::optional<platform::geometry::Point> point);

} // namespace clanktide
