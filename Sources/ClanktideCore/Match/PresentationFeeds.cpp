#include "ClanktideCore/Match/PresentationFeeds.hpp"

namespace clanktide {

MechanicsPresentationSnapshot mechanicsPresentationSnapshot(const Match& m)
{
    return {m.state.match.mechanicsRoundID, {}, {}, {}, {}};
}

void refreshPresentation(Match&) {}

void syncShadows(Match&) {}

void resizeShadow(Match&, CombatantSlot) {}

void showCondition(Match&, CombatantSlot) {}

void sampleTires(Match&, CombatantSlot) {}

MachineVoice voice(const Match& m, CombatantSlot slot) { return MachineVoice{m.bot(slot).kind()}; }

} // namespace clanktide
