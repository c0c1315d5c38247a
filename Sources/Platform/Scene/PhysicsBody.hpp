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
    // How the body would behave under a simulation. Kept as plain values for the code that sets
    // them up; nothing simulates them.
    double friction = 0.2;
    double restitution = 0.2;
    double linearDamping = 0.1;
    double angularDamping = 0.1;
    bool allowsRotation = true;
    bool isDynamic = true;
    bool usesPreciseCollisionDetection = false;

    friend bool operator==(const PhysicsBody&, const PhysicsBody&) = default;
};

} // namespace platform::scene
