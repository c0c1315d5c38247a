#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Motion the walls, the furniture and the other machine accept.
// Moves one machine for one slice.
void moveAccepted(Match& m, CombatantSlot slot, double dt);
// Separates both machines from the furniture and from each other.
void clampBots(Match& m);

} // namespace clanktide
