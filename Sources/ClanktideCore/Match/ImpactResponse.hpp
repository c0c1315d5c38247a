#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Impacts between machines and the jaw clamps.
void updateClamps(Match& m, double dt);

} // namespace clanktide
