#pragma once

namespace clanktide {

// The side a combatant fights on.
enum class CombatantSlot { player, opponent };

} // namespace clanktide
