#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Damage/WheelDamageSnapshot.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <span>

namespace clanktide {

// How a machine's wheels turn the driver's throttle and turn request into motion. Each wheel that
// still touches the floor pushes along the machine towards its target speed, within its share of the
// motor force, and grips against sliding sideways within its share of a fixed grip budget. The
// scene integrates position itself; this gives the new velocity and turn rate of one slice.
namespace WheelDrive {

struct Motion {
    // Arena units per second.
    platform::geometry::Vector velocity;
    // Radians per second, counter-clockwise.
    double angularVelocity = 0;

    friend bool operator==(Motion, Motion) = default;
};

// What the machine and its driver bring to one step.
struct Step {
    BotKind kind;
    // Positive and finite; anything else stops the program.
    double scale = 1;
    // Below 0.01 counts as 0.01.
    double mass = 1;
    platform::geometry::Vector velocity;
    double angularVelocity = 0;
    double heading = 0;
    // -1 (full reverse) to 1.
    double throttle = 0;
    // Radians per second.
    double yawRequest = 0;
    // Top wheel speed in effect, arena units per second.
    double maximumSpeed = 0;
    // The whole machine's motor force in effect.
    double motorForce = 0;
    // Seconds; a negative or non-finite step changes nothing.
    double dt = 0;
};

// Moment of inertia per unit mass of the machine's hull bounding box at scale 1.
double inertiaPerMass(BotKind kind);
double momentOfInertia(BotKind kind, double scale, double mass);

// One step with the damage state of every drive wheel (one entry per wheel, matched by id; extra
// entries are ignored). Worn wheels push less, jammed ones brake, detached ones do nothing, and with
// no wheel left the machine only coasts to a stop. A duplicate id, or a wheel without an entry,
// stops the program.
Motion damaged(const Step& step, std::span<const WheelDamageSnapshot> conditions);

// The same step with every wheel healthy, for a machine without wheel damage.
Motion healthy(const Step& step);

} // namespace WheelDrive

} // namespace clanktide
