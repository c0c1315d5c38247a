#include "ClanktideCore/Match/WeaponCycle.hpp"

namespace clanktide {

void spinBots(Match&, double) {}

void resolveAfterPhysics(Match&) {}

void applyBotMechanics(Match&) {}

void captureCombatPose(Match&, CombatantSlot) {}

void enforcePrimaryGate(Match&, CombatantSlot) {}

} // namespace clanktide
