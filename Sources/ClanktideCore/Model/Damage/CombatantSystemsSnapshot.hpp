#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Damage/WheelDamageSnapshot.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace clanktide {

// The read-only view of one combatant's mechanical state, for presentation and the HUD.
struct CombatantSystemsSnapshot {
    CombatantSlot slot = CombatantSlot::player;
    BotKind kind;
    std::vector<WheelDamageSnapshot> wheels;
    double primaryDose = 0;
    bool primaryOperational = true;
    // How fast the weapon cycles: slowed once the actuator is worn.
    double primaryPhaseRate = 1;
    std::optional<double> failedPhase;
    bool hostAttached = false;
    bool portAttached = false;
    // Attached and not jammed: the flame can fire.
    bool portOperable = false;
    std::unordered_set<std::string> detachedComponentIDs;
    double fuelSeconds = 0;
    double rechargeRemaining = 0;
    bool flameFiring = false;
    double height = 0;

    friend bool operator==(const CombatantSystemsSnapshot&, const CombatantSystemsSnapshot&) = default;
};

} // namespace clanktide
