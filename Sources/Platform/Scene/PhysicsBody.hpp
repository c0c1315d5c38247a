#pragma once

#include "Platform/Geometry/Vector.hpp"

#include <cstdint>

namespace platform::scene {

// What a node's body carries. There is no physics engine: the game computes every motion itself
// and only parks and restores these values around the frame's physics step.
struct PhysicsBody {
    geometry::Vector velocity;
    double angularVelocity = 0;
    double mass = 1;
    std::uint32_t categoryBitMask = 0xFFFFFFFF;
    std::uint32_t collisionBitMask = 0xFFFFFFFF;
    std::uint32_t contactTestBitMask = 0;

    friend bool operator==(const PhysicsBody&, const PhysicsBody&) = default;
};

} // namespace platform::scene
