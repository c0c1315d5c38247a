#include "ClanktideCore/Match/SpecialGear.hpp"

namespace clanktide {

void updateSpecials(Match&, double) {}

void removeGear(Match&, CombatantSlot) {}

void removeAllGear(Match&) {}

void releaseMeltShell(Match&, CombatantSlot, bool) {}

} // namespace clanktide
