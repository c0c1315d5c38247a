#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "ClanktideCore/Model/Damage/DamageMaterial.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <span>
#include <vector>

namespace clanktide {

// Where every weapon hit is found. Between two slices each machine moves, turns and spins its weapon;
// the sweep samples the step closely enough, from the clearance left and a bound on how fast any
// point moves, that a fast spinner cannot pass through a target unseen, and reports the earliest
// contact. Weapons that work in strokes cut only inside their live window.
namespace WeaponHit {

// The smallest advance of a sweep, as a fraction of the step.
inline constexpr double minimumAdvance = 2.5e-4;
inline constexpr int maximumIterations = 4096;

// Whether the weapon works in strokes that are live only inside a window of the cycle.
bool committed(BotKind kind);
// Whether the weapon can cut at the phase; non-finite phases never cut, except on the machines that
// are always live.
bool active(BotKind kind, double phase);

// A pose between two of one step: the heading turns the short way, and the pose is live when the step
// can cut and the weapon is active at the interpolated phase.
WeaponPose interpolate(const WeaponPose& a, const WeaponPose& b, double t);

// The inward normal of the defender edge nearest the point (the first of equally near ones); (0, 0)
// without edges. The outline is `localHulls` when given, else the defender's hulls.
platform::geometry::Vector inwardNormal(platform::geometry::Point at, const WeaponPose& defender,
                                        const PolygonList* localHulls = nullptr);

// The first material polygon, in order, touching the first target, in order, placed by the defender.
std::optional<WeaponContact> contact(const PolygonList& material, std::span<const DamageMaterial> targets,
                                     const WeaponPose& defender, double fraction);
// The first touch of material and hulls, both already in the arena.
std::optional<platform::geometry::Point> contact(const PolygonList& material, const PolygonList& hulls);

// How far any point of either machine can move over the step: what moving, turning, scaling and
// the weapon's own motion each add. A step that moves less than `stillBound` is tested once, at its
// end.
double motionBound(const WeaponPose& from, const WeaponPose& to, const WeaponPose& defenderFrom,
                   const WeaponPose& defenderTo, const std::vector<DamageMaterial>* targets);
inline constexpr double stillBound = 1e-5;

// The earliest contact of the attacker's weapon, stepping from `from` to `to`, with the defender
// stepping from `defenderFrom` to `defenderTo`: against its damage targets when given, else its hulls.
// The attacker's weapon is covered by `attackerOcclusion` when given, else by its own occlusion hulls.
std::optional<WeaponContact> sweepContact(const WeaponPose& from, const WeaponPose& to,
                                          const WeaponPose& defenderFrom, const WeaponPose& defenderTo,
                                          const std::vector<DamageMaterial>* targets = nullptr,
                                          const PolygonList* attackerOcclusion = nullptr);

// A coarse test of the weapon against a circular defender moving from one centre to another, for
// the self-check: the weapon's uncovered material at `sweptSampleCount` + 1 evenly spaced poses
// against a 64-gon of the radius.
bool swept(const WeaponPose& from, const WeaponPose& to, platform::geometry::Point defenderFrom,
           platform::geometry::Point defenderTo, double defenderRadius);
// How many samples past the first `swept` takes for the two poses; stops the program when the count
// is not finite or does not fit.
int sweptSampleCount(const WeaponPose& from, const WeaponPose& to);

// Whether a local point lies inside the machine's occlusion hulls.
bool chassisContains(platform::geometry::Point local, BotKind kind);
// Every point of the machine's uncovered weapon at the phase, as one list.
std::vector<platform::geometry::Point> localCutters(BotKind kind, double spin);

} // namespace WeaponHit

} // namespace clanktide
