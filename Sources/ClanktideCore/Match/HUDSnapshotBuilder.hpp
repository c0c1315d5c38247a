#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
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
// Records one mechanics call-out for a side's machine; the newest 64 are kept.
void emitHUD(Match& m, HUDMechanicsEventKind kind, CombatantSlot slot, std::optional<std::string> componentID,
             std::optional<platform::geometry::Point> point);
inline constexpr std::size_t hudEventLimit = 64;

// The player's primary has failed (the wedge's lip never counts).
bool playerPrimaryFailed(const Match& m);
// The player is offline or hooked.
bool playerHeldDown(const Match& m);
// ASCII upper case, as machine and gear names are shown.
std::string upperCased(std::string_view text);

// The HUD's weapon line.
std::string attackStatus(const Match& m);
// The player's first live gear effect, as the special line reads it.
struct PlayerGearLine {
    BattleGear gear;
    double remaining = 0;
    // Seconds of blade contact of a saw.
    double cut = 0;
    bool attached = false;
};
// The special line: the cooldown and the player's gear, or the player's first live effect.
std::string specialStatus(BattleGear gear, double ready, double simTime,
                          const std::optional<PlayerGearLine>& active);
// The player's condition line: its condition, the latch, the rearm prompt or the pickup notice.
std::optional<std::string> playerCondition(const Match& m);

} // namespace clanktide
