#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"

namespace clanktide {

// The drive-over pickup: its cycle, collection and placement.

// Once per fight slice.
void updatePickup(Match& m);
// A new spot for the housing, clear of hazards, machines and its old place.
void relocatePickup(Match& m);
// The pickup's effect on its collector or the collector's rival.
void applyPickup(Match& m, DesktopPickup pickup, CombatantSlot collector);

} // namespace clanktide
