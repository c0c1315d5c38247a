#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Special gear and its art in the arena.
void updateSpecials(Match& m, double dt);
// Removes a side's live gear; an attached harpoon lets the other side go.
void removeGear(Match& m, CombatantSlot slot);
// Removes every live gear effect.
void removeAllGear(Match& m);
// Takes a machine out of its melt shell, if any; without `keepMachine` the machine goes with it.
void releaseMeltShell(Match& m, CombatantSlot slot, bool keepMachine);

} // namespace clanktide
