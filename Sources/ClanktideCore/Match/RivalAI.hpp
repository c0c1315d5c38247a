#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include <string>

namespace clanktide {

// The computer rival's driving and tactics.
void driveOpponent(Match& m, double dt);
void setVorkaTactic(Match& m, const std::string& tactic, double duration);

} // namespace clanktide
