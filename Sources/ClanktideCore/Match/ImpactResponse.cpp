#include "ClanktideCore/Match/ImpactResponse.hpp"

namespace clanktide {

void updateClamps(Match&, double) {}

} // namespace clanktide
