#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The drive-over pickup: its cycle, collection and placement.
// Once per fight slice.
void updatePickup(Match& m);
// A new spot for the housing.
void relocatePickup(Match& m);

} // namespace clanktide
