#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Both flamethrowers.
void updateFlames(Match& m, double dt);
// Puts both flames out.
void stopFlames(Match& m);

} // namespace clanktide
