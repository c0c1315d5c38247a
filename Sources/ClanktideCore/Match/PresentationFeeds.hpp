#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Match/MachineVoice.hpp"
#include "ClanktideCore/Model/Match/MechanicsPresentationSnapshot.hpp"

namespace clanktide {

// What the presentation layers and the sound are fed from the match.
MechanicsPresentationSnapshot mechanicsPresentationSnapshot(const Match& m);
// The mechanics snapshot to the impact effects, then to the flames.
void refreshPresentation(Match& m);
// Contact shadows follow the machines.
void syncShadows(Match& m);
// Rebuilds a side's shadow for its machine.
void resizeShadow(Match& m, CombatantSlot slot);
// A side's condition badge.
void showCondition(Match& m, CombatantSlot slot);
// One tyre-mark sample of a side.
void sampleTires(Match& m, CombatantSlot slot);
// What the sound hears of a side's machine this frame.
MachineVoice voice(const Match& m, CombatantSlot slot);

} // namespace clanktide
