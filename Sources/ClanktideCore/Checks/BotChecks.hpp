#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The drawn slagbar and kilnjaw: their named parts, where they lie and what colour they are.
Failure checkBots();

} // namespace clanktide::SelfCheck
