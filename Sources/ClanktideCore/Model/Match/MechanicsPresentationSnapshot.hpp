#pragma once

#include "ClanktideCore/Model/Combat/DebrisSnapshot.hpp"
#include "ClanktideCore/Model/Combat/FlameSnapshot.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsSnapshot.hpp"
#include "ClanktideCore/Model/Damage/ComponentDamageEvent.hpp"

#include <cstdint>
#include <vector>

namespace clanktide {

// The match's mechanics as its presentation layers see them, rebuilt after every slice, damage
// flush, reset, adoption and flame stop.
struct MechanicsPresentationSnapshot {
    // A new round id makes the effect layers forget what they showed.
    std::uint64_t roundID = 0;
    // The player's, then the opponent's.
    std::vector<CombatantSystemsSnapshot> systems;
    // The player's live flame if any, then the opponent's.
    std::vector<FlameSnapshot> flames;
    // The component-damage events the match keeps (the latest 128), some possibly shown already.
    std::vector<ComponentDamageEvent> events;
    // Every blocking-debris body, in the match's order.
    std::vector<DebrisSnapshot> debris;

    friend bool operator==(const MechanicsPresentationSnapshot&,
                           const MechanicsPresentationSnapshot&) = default;
};

} // namespace clanktide
