#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The arena's layout for the scene's size: world projection, furniture, spawn points and the in-scene HUD's
// places. Lays everything out for the current size and records the world size laid out.
void layoutAll(Match& m);
// Both machines at their start points, facing each other.
void placeBots(Match& m);

} // namespace clanktide
