#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// Weapon cycles and strike detection.
// Both weapon cycles for one slice.
void spinBots(Match& m, double dt);
// Strike detection and pose capture while the fight is live.
void resolveAfterPhysics(Match& m);
// Both machines get their systems snapshots.
void applyBotMechanics(Match& m);
// Stores the machine's pose for the next sweep.
void captureCombatPose(Match& m, CombatantSlot slot);
// Shuts the weapon of a machine whose primary has failed.
void enforcePrimaryGate(Match& m, CombatantSlot slot);

} // namespace clanktide
