#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The player's driving and the wheel drive.
void drivePlayer(Match& m, double dt);

} // namespace clanktide
