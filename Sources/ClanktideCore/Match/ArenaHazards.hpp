#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Corner hammers, the wall saw's bites, floor saws and rail hazards.
void updateHammer(Match& m, double dt);
void sawBite(Match& m, CombatantSlot slot);
void updateFloorSaws(Match& m, double dt);
void updateRailHazards(Match& m, double dt);

} // namespace clanktide
