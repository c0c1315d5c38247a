#pragma once

#include "ClanktideCore/Match/Match.hpp"

namespace clanktide {

// The one damage entry and the component-damage flush.
// Drains the queued component damage.
void flushComponentDamage(Match& m);

} // namespace clanktide
