#pragma once

#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

#include <optional>
#include <span>

namespace clanktide {

// A flamethrower's reach: a cone from the flame port's outlet along the machine's nose, cut back by
// everything solid in it and by the shadow each blocker casts from the cone's apex.
namespace FlameWeapon {

// Overlaps, pieces and edges smaller than these are rounding residue of the clipping, not geometry:
// cutting with them would duplicate or split the flame for nothing.
inline constexpr double degenerateArea = 1e-9;
inline constexpr double degenerateLength = 1e-9;

// Cone length at scale 1; none for a machine that carries no flamethrower.
std::optional<double> length(BotKind kind);

// The cone's apex stands at least this far behind the outlet, relative to the outlet's height in the
// machine's frame when that is beyond 1: nearer, the outlet's rounding swallows it. Real ports stand
// it off by a good part of their half width.
inline constexpr double minimumApexDistance = 1e-6;

// The cone in the machine's frame at scale 1, counter-clockwise from the outlet's left corner; empty
// for a machine without a flame or a port that cannot open one (non-positive half width, half angle
// outside (0, π/2), an apex distance that is not finite or below `minimumApexDistance`).
Polygon cone(const BotFlamePort& port, BotKind kind);

// The part of the cone that burns: inside the cone and seen from its apex without crossing a
// blocker. Blockers are arena polygons of either orientation; the result is arena polygons, convex,
// counter-clockwise and without overlap, ordered across the cone from the machine's left to its
// right. Empty without a flame or with a pose whose scale is not positive.
PolygonList exposed(const BotFlamePort& port, const WeaponPose& pose, std::span<const Polygon> blockers);
// The same into a list kept by the caller, reusing its storage.
void exposed(const BotFlamePort& port, const WeaponPose& pose, std::span<const Polygon> blockers,
             PolygonList& into);

} // namespace FlameWeapon

} // namespace clanktide
