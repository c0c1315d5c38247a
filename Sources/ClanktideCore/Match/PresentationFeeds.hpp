#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Match/MachineVoice.hpp"
#include "ClanktideCore/Model/Match/MechanicsPresentationSnapshot.hpp"

namespace clanktide {

// What the presentation layers and the sound are fed from the match.

// The match's mechanics as a fresh record: both systems, the live flames, the component events and
// the debris. Builds a copy; the game itself refreshes the scene's stored one instead.
MechanicsPresentationSnapshot mechanicsPresentationSnapshot(const Match& m);
// Brings the stored snapshot up to date in place and hands it to the impact effects, then to the
// flames. Once warm it allocates nothing for an unchanged machine or debris list.
void refreshPresentation(Match& m);
// A side's systems as the stored snapshot holds them, refreshed in place first.
const CombatantSystemsSnapshot& systemsView(Match& m, CombatantSlot slot);

// What the sound hears of a side's machine this frame.
MachineVoice voice(const Match& m, CombatantSlot slot);

// Contact shadows follow the machines.
void syncShadows(Match& m);
// Rebuilds a side's shadow for its machine.
void resizeShadow(Match& m, CombatantSlot slot);

// A side's condition badge, net, window cage, smoke and sparks; once a frame during the fight.
void showCondition(Match& m, CombatantSlot slot);

// One tyre-mark sample of a side.
void sampleTires(Match& m, CombatantSlot slot);
// The floor-mark pool never grows past this; older marks are reused round-robin.
inline constexpr std::size_t tireMarkLimit = 96;

} // namespace clanktide
