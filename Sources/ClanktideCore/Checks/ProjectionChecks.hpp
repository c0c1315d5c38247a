#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The overhead projection at 1280 × 800 and the input gate of the garage, of focus loss and of a
// frozen checkpoint fixture.
Failure checkProjectionAndGarageGate();

} // namespace clanktide::SelfCheck
