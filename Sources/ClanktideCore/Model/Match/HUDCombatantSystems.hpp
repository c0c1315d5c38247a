#pragma once

#include <optional>

namespace clanktide {

// A flamethrower as the HUD shows it.
struct HUDFlameState {
    double fuelFraction = 0; // 0 … 1 of the tank
    double rechargeSecondsRemaining = 0;
    bool isRecharging = false;
    bool isFiring = false;
    // The port is attached and not jammed.
    bool isOperable = false;

    friend bool operator==(const HUDFlameState&, const HUDFlameState&) = default;
};

// One machine's mechanical state as the HUD summarises it.
struct HUDCombatantSystems {
    int installedWheelCount = 0;
    // Jammed or detached.
    int failedWheelCount = 0;
    int detachedWheelCount = 0;
    // Never true for the wedge.
    bool primaryDisabled = false;
    bool isAirborne = false;
    // Only for machines with a flame port.
    std::optional<HUDFlameState> flame;

    friend bool operator==(const HUDCombatantSystems&, const HUDCombatantSystems&) = default;
};

} // namespace clanktide
