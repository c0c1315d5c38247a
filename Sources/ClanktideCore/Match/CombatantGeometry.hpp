#pragma once

#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Damage/CombatantSystemsState.hpp"
#include "ClanktideCore/Model/Damage/DamageMaterial.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <cstdint>
#include <vector>

namespace clanktide {

// What weapons, hazards and motion meet on one combatant in its current damage state, in its own
// frame. Working it out costs microseconds and it changes only when a component comes off or the
// side changes machine, while strike checks ask for it many times a slice; so each side keeps one.
struct CombatantGeometry {
    BotKind kind;
    std::vector<DamageMaterial> targets;
    double targetRadius = 0;
    PolygonList body;
    PolygonList occlusion;
    // Names this refresh, so what is derived from the geometry knows when to follow; 0 never refreshed.
    std::uint64_t revision = 0;

    CombatantGeometry() = default;
    explicit CombatantGeometry(const CombatantSystemsState& state) { refresh(state); }

    void refresh(const CombatantSystemsState& state);
    // Whether it was worked out from a state like this one.
    bool matches(const CombatantSystemsState& state) const;

    // The targets' bound for a containment slack, kept for the last slack asked.
    const sweep::PolygonBound& targetBound(double slack) const;

private:
    BotDamageGeometry::DetachedIDs detached_;
    bool portAttached_ = false;
    mutable double boundSlack_ = -1;
    mutable sweep::PolygonBound targetBound_;
};

} // namespace clanktide
