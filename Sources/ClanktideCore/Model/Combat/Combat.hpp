#pragma once

#include <numbers>

// The corner slam hammers' swing.
namespace clanktide::Combat {

constexpr double hammerRestAngle = std::numbers::pi / 6;
constexpr double hammerTopAngle = 1.350884841043611;
// Seconds of one swing, and the part of it the head lies on the floor.
constexpr double hammerCycleSeconds = 1.65;
constexpr double hammerLandedFrom = 0.75;
constexpr double hammerLandedUntil = 1.15;

// The arm's angle over one hammer cycle: a smooth wind-up to the top by phase 0.6, a strike to the
// floor by 0.75, a rest there until 1.15, and a smooth return to the rest angle by 1.65. A phase
// before the cycle (or not a number) leaves the arm at rest.
double hammerAngle(double phase);

} // namespace clanktide::Combat
