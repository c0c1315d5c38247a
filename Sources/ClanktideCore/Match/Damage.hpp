#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Damage/AcceptedDamageEvent.hpp"

#include <optional>

namespace clanktide {

// The one damage entry and the component-damage flush.

// Every hit a machine takes: HP under the shield, armour wear, the hit flash, the impact sound, a
// big hit's light pulse, and a queued component dose. Calls that do not fit the match (over,
// paused, outside the fight, an amount not above 0) are ignored. `directHP` is the HP to take
// before the shield, none meaning 0.02 × amount. Deferred, only the dose is queued: the caller
// flushes and decides the match itself.
void applyDamage(Match& m, CombatantSlot slot, double amount, std::optional<platform::geometry::Point> at,
                 std::optional<platform::geometry::Vector> direction, AcceptedDamageEvent::Source source,
                 const WeaponContact& contact, bool deferTransitions, std::optional<double> directHP);
// Drains the queued component damage.
void flushComponentDamage(Match& m);
// Armour-panel wear after the machine's HP fell from `before`; `point` in world coordinates.
void decorateDamage(Match& m, CombatantSlot slot, double before, platform::geometry::Point point);

// The material a damage record shows for a component: rubber for a wheel, else its blueprint
// part's; none when neither is found.
std::optional<BotPartMaterial> componentRecordMaterial(const BotNode& bot,
                                                       const BotDamageComponent* component);

} // namespace clanktide
