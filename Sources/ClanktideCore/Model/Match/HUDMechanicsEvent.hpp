#pragma once

#include "ClanktideCore/Model/Match/HUDMatchResult.hpp"
#include "Platform/Geometry/Point.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace clanktide {

enum class HUDMechanicsEventKind : std::uint8_t { wheelFailed, weaponDisabled, flipped };

// One mechanics call-out of a round. Readers order events by `simulationTime`, then `id`.
struct HUDMechanicsEvent {
    std::uint64_t roundID = 0;
    // 1 for a round's first event, then 2, 3, …
    std::uint64_t id = 0;
    HUDCombatantSlot slot = HUDCombatantSlot::player;
    HUDMechanicsEventKind kind = HUDMechanicsEventKind::flipped;
    // The damaged wheel or weapon component; none for a flip.
    std::optional<std::string> componentID;
    double simulationTime = 0;
    // The contact point in arena world coordinates.
    std::optional<platform::geometry::Point> worldPosition;

    friend bool operator==(const HUDMechanicsEvent&, const HUDMechanicsEvent&) = default;
};

} // namespace clanktide
