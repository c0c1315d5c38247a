#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

// How the machine that struck pushes, how fast its weapon surface moves and how high its flip plate
// throws.
namespace clanktide::CombatResponse {

// The horizontal reach of the flip plate.
constexpr double flipReach = 22;

// The strength of the machine's push along the contact normal.
double normalImpulse(BotKind kind);

// The velocity of the weapon surface at `localPoint` (attacker's frame, units per second) at weapon
// phase `phase` turning at `phaseVelocity` per second. Zero where no damaging part lies.
platform::geometry::Vector materialVelocity(BotKind kind, double phase, double phaseVelocity,
                                            platform::geometry::Point localPoint);

// The height of the jackknife plate's tip at the weapon phase.
double tipRise(double phase);

} // namespace clanktide::CombatResponse
