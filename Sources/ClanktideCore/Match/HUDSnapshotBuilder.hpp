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
// Records one mechanics call-out for a side's machine.
void emitHUD(Match& m, HUDMechanicsEventKind kind, CombatantSlot slot, std::optional<std::string> componentID,
             std::optional<platform::geometry::Point> point);

} // namespace clanktide
