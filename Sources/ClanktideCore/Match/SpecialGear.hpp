#pragma once

#include "ClanktideCore/Match/GearEffect.hpp"
#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"

#include <optional>

namespace clanktide {

// Special gear in the arena: firing, every live effect's flight and hits, and their removal.

// Once per fight slice: the player's pending request, the rival's fire rule, every live effect
// advanced in firing order, then the spent ones removed. Nothing for dt ≤ 0; while the match is
// over the effects stay as they are.
void updateSpecials(Match& m, double dt);
// Fires the side's gear unless it is cooling down, its owner is OFFLINE or HOOKED, or it is held.
void startSpecial(Match& m, CombatantSlot side);

// The way a machine fires: its forward axis, its tail for the hook gear.
platform::geometry::Vector nose(const BotNode& bot);
// Re-paths the effect's "line" child to run between two world points.
void beam(GearEffect& effect, platform::geometry::Point from, platform::geometry::Point to);
// A 64-gon of `radius` around `point` against the side's damage targets; nothing when the point
// lies beyond radius + touch reach + 35 of the machine.
std::optional<WeaponContact> sense(const Match& m, platform::geometry::Point point, double radius,
                                   CombatantSlot slot);
// How far a shot runs from `from` along `direction` before a fixed obstacle or debris stops it.
double obstacleDistance(const Match& m, platform::geometry::Point from, platform::geometry::Vector direction,
                        double limit);
// A melt-laser burn at a world point: a mark on the machine and a hole through its shell.
void scorch(Match& m, CombatantSlot slot, platform::geometry::Point at);
// Cuts the machine in two halves that fly apart, and hides it.
void split(Match& m, CombatantSlot slot);

// The side's first live effect in firing order, if any.
const GearEffect* firstGearEffect(const Match& m, CombatantSlot slot);
// Removes a side's live gear; an attached harpoon lets the other side go.
void removeGear(Match& m, CombatantSlot slot);
// Removes every live gear effect.
void removeAllGear(Match& m);
// Takes a machine out of its melt shell, if any; without `keepMachine` the machine goes with it.
void releaseMeltShell(Match& m, CombatantSlot slot, bool keepMachine);

} // namespace clanktide
