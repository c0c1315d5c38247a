#include "ClanktideCore/Match/PlayerDriving.hpp"

namespace clanktide {

void drivePlayer(Match&, double) {}

} // namespace clanktide
