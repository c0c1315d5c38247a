#pragma once

#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "Platform/Geometry/Vector.hpp"
#include "Platform/Scene/Node.hpp"

namespace clanktide {

// One live special-gear effect in the arena, from its firing until its life runs out or a hit or
// an obstacle ends it. The owner is the side's machine; the target is always the other one.
struct GearEffect {
    BattleGear gear = BattleGear::missiles;
    CombatantSlot side = CombatantSlot::player;
    // In the world layer.
    platform::scene::NodePtr node;
    // Points per second; zero for everything but projectiles.
    platform::geometry::Vector velocity;
    double remaining = 0;
    double age = 0;
    // The age from which the next repeated hit may land.
    double nextHit = 0;
    // Seconds of unbroken saw contact.
    double cut = 0;
    // The shock ring has hit, or the harpoon has caught.
    bool attached = false;
};

} // namespace clanktide
