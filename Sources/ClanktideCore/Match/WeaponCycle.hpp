#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>

namespace clanktide {

// Weapon cycles and strike detection.
// Both weapon cycles for one slice.
void spinBots(Match& m, double dt);
// One machine's weapon cycle for a slice.
void tickPrimary(Match& m, CombatantSlot slot, double dt);
// The weapon-rate factor from hit points and XP SLOW.
double wearRate(const Match& m, CombatantSlot slot);
// Strike detection and pose capture while the fight is live.
void resolveAfterPhysics(Match& m);
// Both weapons against each other, then the damage of what landed.
void resolveWeapons(Match& m);
// A strike that landed: its severity and where it touched.
struct Strike {
    double severity = 0;
    WeaponContact contact;
};
// One weapon against the other machine: the contact, then the impact it makes. Landed, the strike
// starts the attacker's interval.
std::optional<Strike> weaponStrike(Match& m, CombatantSlot attacker,
                                   platform::geometry::Vector attackerMotion,
                                   platform::geometry::Vector defenderMotion);
// Where the attacker's weapon first touched the defender since the last capture, when every gate
// before the impact lets it: conditions, a working primary, pose continuity, the strike interval,
// the ready time and the reach.
std::optional<WeaponContact> weaponContact(Match& m, CombatantSlot attacker);
// The time strike checks take, for benchmarks: nothing is timed unless `timed` is set.
struct StrikeTiming {
    bool timed = false;
    double seconds = 0;
    long checks = 0;
};
StrikeTiming& strikeTiming();

// Both machines get their systems snapshots.
void applyBotMechanics(Match& m);
// Stores the machine's pose for the next sweep.
void captureCombatPose(Match& m, CombatantSlot slot);
// Shuts the weapon of a machine whose primary has failed.
void enforcePrimaryGate(Match& m, CombatantSlot slot);

} // namespace clanktide
