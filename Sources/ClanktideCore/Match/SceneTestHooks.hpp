#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Gear/DesktopPickup.hpp"
#include "Platform/Geometry/Point.hpp"

namespace clanktide {

// Scene operations the self-check and the scenario tests drive a match with; the game never calls
// them.

// Both machines moved and turned (through the node's heading setter), the player's weapon on at
// full charge and the rival's off, and both combat poses taken there, so the next weapon step
// starts from the placed poses.
void testPlace(Match& m, platform::geometry::Point playerAt, platform::geometry::Point opponentAt,
               double playerHeading, double opponentHeading);
// Each side's weapon on at full charge or off at none; the hammer machine is put inside its strike
// window when on and outside it when off.
void testForceWeapon(Match& m, bool playerLive, bool opponentLive);
// One isolated weapon step: the weapon cycles, the contacts and the knockout check, nothing else.
// Does nothing before the start, while paused or after the match, not even the clock.
void testStrike(Match& m, double dt);
// Offers `pickup` in the housing under the player, which collects it at once.
void testCollect(Match& m, DesktopPickup pickup);

} // namespace clanktide
