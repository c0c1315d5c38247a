#include "ClanktideCore/Match/ArenaHazards.hpp"

namespace clanktide {

void updateHammer(Match&, double) {}

void sawBite(Match&, CombatantSlot) {}

void updateFloorSaws(Match&, double) {}

void updateRailHazards(Match&, double) {}

} // namespace clanktide
