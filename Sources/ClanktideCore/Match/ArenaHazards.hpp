#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Match/FloorSawSnapshot.hpp"

namespace clanktide {

// Corner hammers, the wall saw's bites, floor saws and rail hazards. Every hit goes through the
// damage entry undeferred, without a direct HP.
void updateHammer(Match& m, double dt);
void sawBite(Match& m, CombatantSlot slot);
void updateFloorSaws(Match& m, double dt);
void updateRailHazards(Match& m, double dt);

// What a floor saw shows and cuts with in its state: the blade in the saw's own frame.
FloorSawSnapshot floorSawSnapshot(const FloorSawState& state);

} // namespace clanktide
