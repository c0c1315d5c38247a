#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

namespace clanktide {

// Both flamethrowers for one fight slice: the player fires while E is held, the rival whenever its
// flame would touch the player. Their hits go through the damage entry deferred; one flush and one
// match check follow, always. A flame shape is only built where it can change what happens.
void updateFlames(Match& m, double dt);
// The same, building every shape whether it matters or not: the reference for the shortcuts.
void updateFlamesInFull(Match& m, double dt);
// The machine's flame as it would burn now, in the world and inside the field; empty when it cannot
// fire. Walls, furniture, debris and the machine's own armour and weapon stop it; the other machine
// does not.
PolygonList flamePolygons(const Match& m, CombatantSlot slot);
// Puts both flames out; a firing flamethrower starts its full recharge.
void stopFlames(Match& m);

} // namespace clanktide
