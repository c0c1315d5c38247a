#pragma once

#include "ClanktideCore/Match/CombatantGeometry.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

namespace clanktide::StrikeBroadPhase {

// Whether the sweep of the attacker's weapon from `from` to `to`, against the defender stepping from
// `defenderFrom` to `defenderTo`, can find any contact at all. False only when it provably cannot:
// the weapon's material and the defender's targets, each bounded by circles in their own frame that
// cover every phase the step passes and every point the toolkit's slackened contact test accepts,
// stay farther apart at the step's start than both can close during it. A weapon whose phase holds
// still (every check inside accepted motion) is bounded by its uncovered pieces at that phase.
bool mayStrike(const WeaponPose& from, const WeaponPose& to, const WeaponPose& defenderFrom,
               const WeaponPose& defenderTo, const CombatantGeometry& attacker,
               const CombatantGeometry& defender);

// Off, every step is swept: for tests and benchmarks that compare the two.
bool enabled();
void setEnabled(bool on);

} // namespace clanktide::StrikeBroadPhase
