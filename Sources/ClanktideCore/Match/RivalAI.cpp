#include "ClanktideCore/Match/RivalAI.hpp"

namespace clanktide {

void driveOpponent(Match&, double) {}

void setVorkaTactic(Match&, const std::string&, double) {}

} // namespace clanktide
