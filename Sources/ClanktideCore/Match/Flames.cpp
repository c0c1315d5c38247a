#include "ClanktideCore/Match/Flames.hpp"

namespace clanktide {

void updateFlames(Match&, double) {}

void stopFlames(Match&) {}

} // namespace clanktide
