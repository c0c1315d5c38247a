#pragma once

#include "ClanktideCore/Machines/BotNode.hpp"

namespace botnode_test {

// A healthy systems snapshot of the node's own slot, one healthy wheel per drawn tread.
inline clanktide::CombatantSystemsSnapshot snapshotOf(const clanktide::BotNode& node)
{
    using namespace clanktide;
    CombatantSystemsSnapshot s;
    s.kind = node.kind();
    s.slot = node.playsAsPlayer() ? CombatantSlot::player : CombatantSlot::opponent;
    for (const TreadRig& tread : node.treadRigs())
        s.wheels.push_back({tread.id, 0, WheelCondition::healthy});
    return s;
}

} // namespace botnode_test
