#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Impacts between machines and the jaw clamps.
void updateClamps(Match& m, double dt);
// Pushes a machine's outline, weapon included, back inside the field.
void clamp(Match& m, CombatantSlot slot);

} // namespace clanktide
