#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "Platform/Geometry/Vector.hpp"

namespace clanktide {

// Impacts between machines and the jaw clamps.

// The physical answer to a strike the attacker found: push, spin kick, lost grip, toss, flip, jaw
// clamp, sparks and the spinner's charge drain. Returns how well the strike landed; 0 when nothing
// was applied. `av` and `dv` are the motions weapon resolution measured for the step.
double applyImpact(Match& m, CombatantSlot attacker, const WeaponContact& contact,
                   platform::geometry::Vector av, platform::geometry::Vector dv);
// Whether both of the attacker's jaws touch the other machine's damage targets now.
bool jawsContact(const Match& m, CombatantSlot attacker);
// Holds the machines together while a jaw clamp lasts and the jaws keep their hold.
void updateClamps(Match& m, double dt);
// Pushes a machine's outline, weapon included, back inside the field.
void clamp(Match& m, CombatantSlot slot);

} // namespace clanktide
