#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The motion rules' arithmetic and the brand caption.
Failure checkCombat();

} // namespace clanktide::SelfCheck
