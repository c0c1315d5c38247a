#pragma once

#include "ClanktideCore/Model/Damage/WheelDamageSnapshot.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <memory>
#include <string>
#include <vector>

namespace clanktide {

// One drawn wheel as the combatant node presents it: what hides when it comes off, its damage
// mark, and the stripes that scroll while it rolls.
struct TreadRig {
    // The drive wheel's id ("slagbar.wheel.0").
    std::string id;
    // Hidden when the wheel detaches.
    std::vector<platform::scene::NodePtr> roots;
    std::shared_ptr<platform::scene::ShapeNode> damage;
    std::vector<std::shared_ptr<platform::scene::SpriteNode>> stripes;
    // The wheel's centre and its scroll length, in drawing coordinates.
    platform::geometry::Point center;
    double span = 0;
    double travel = 0;
    WheelCondition condition = WheelCondition::healthy;
};

} // namespace clanktide
