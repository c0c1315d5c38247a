#pragma once

#include "ClanktideCore/Checks/SelfCheck.hpp"

namespace clanktide::SelfCheck {

// The team colours, the bundled faces and the size of the palette.
Failure checkPalette();

} // namespace clanktide::SelfCheck
