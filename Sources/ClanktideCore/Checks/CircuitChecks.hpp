#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The arena floor's two looks, the circuit's bouts and its locked roster.
Failure checkCircuit();

} // namespace clanktide::SelfCheck
