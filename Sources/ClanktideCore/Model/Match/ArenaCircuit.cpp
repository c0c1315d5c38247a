/*
 * Holds the fixed order of rivals and moves an index through it: `next` looks at the following
 * bout without moving, `advance` steps on.
 */
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"

namespace clanktide {

const std::array<ArenaCircuit::Bout, ArenaCircuit::boutCount>& ArenaCircuit::bouts()
{
    static const std::array<Bout, boutCount> table{{
        {BotSelection::wedge, "Circle the scoop and attack from the side."},
        {BotSelection::keel, "Its spinning disk is on the tail. Approach the nose."},
        {BotSelection::dropforge, "Bait the hammer swing, then close during recovery."},
    }};
    return table;
}

std::optional<ArenaCircuit::Bout> ArenaCircuit::next() const
{
    if (index_ + 1 >= boutCount) return std::nullopt;
    return bouts()[std::size_t(index_ + 1)];
}

void ArenaCircuit::advance(HUDMatchResult after)
{
    // A loss or a draw leaves the index alone, so the same bout stays current.
    if (after.isWinner(HUDCombatantSlot::player) && index_ + 1 < boutCount) ++index_;
}

} // namespace clanktide
