#include "ClanktideCore/Match/AcceptedMotion.hpp"

namespace clanktide {

void moveAccepted(Match&, CombatantSlot, double) {}

void clampBots(Match&) {}

} // namespace clanktide
