#include "ClanktideCore/Match/DesktopPickups.hpp"

namespace clanktide {

void updatePickup(Match&) {}

void relocatePickup(Match&) {}

} // namespace clanktide
