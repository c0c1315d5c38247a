#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Match/MatchSchedules.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"

#include <optional>
#include <string>

namespace clanktide {

// A new match for the player's machine, as a circuit bout when a rival is given.
void startMatch(Match& m, BotSelection selection, std::optional<BotSelection> circuitOpponent);
// The same pairing again, with a countdown.
void rematchSelected(Match& m);
// The finish every player machine wears from now on, applied at once.
void applyVerifiedFinish(Match& m, std::optional<std::string> finishID);
// Replaces a side's machine by one of `kind`, carrying its live state over, so a swap in
// mid-fight is seamless. The same kind only forgets the side's tyre patches.
void adopt(Match& m, BotKind kind, CombatantSlot side);
// Ends the current match silently and starts the next, with or without the 3 s countdown.
void resetSim(Match& m, bool countdown);

} // namespace clanktide
