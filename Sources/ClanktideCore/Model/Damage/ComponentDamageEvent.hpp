#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace clanktide {

// One component-damage transition as the match scene presents it to effects and presentation.
struct ComponentDamageEvent {
    enum class Transition { impact, worn, jammed, failed, detached, supportLost };

    // The mechanics round it was made in; a new round makes the effect layers forget.
    std::uint64_t roundID = 0;
    // Running number within the round, from 1.
    std::uint64_t eventID = 0;
    CombatantSlot slot = CombatantSlot::player;
    BotKind kind;
    // None for an impact on plain body material.
    std::optional<std::string> componentID;
    std::string materialID;
    Transition transition = Transition::impact;
    // Where the hit landed, in world space, and its contact normal.
    platform::geometry::Point point;
    platform::geometry::Vector direction;
    // The outlines to show or shed, in world space.
    PolygonList worldPolygons;
    BotPartMaterial material = BotPartMaterial::steel;
    // The player's cosmetic finish; none for the opponent.
    std::optional<std::string> finishID;

    friend bool operator==(const ComponentDamageEvent&, const ComponentDamageEvent&) = default;
};

// A threshold crossed by one accepted dose.
struct ComponentTransition {
    std::string componentID;
    ComponentDamageEvent::Transition transition = ComponentDamageEvent::Transition::impact;

    friend bool operator==(const ComponentTransition&, const ComponentTransition&) = default;
};

} // namespace clanktide
