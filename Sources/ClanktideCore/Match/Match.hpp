#pragma once

#include "ClanktideCore/Match/FightStep.hpp"
#include "ClanktideCore/Match/MatchNodes.hpp"
#include "ClanktideCore/Match/MatchRandom.hpp"
#include "ClanktideCore/Match/MatchState.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <functional>

namespace clanktide {

class ArenaScene;

// What a system runs on: the scene (its flags, callbacks and size), the match's state, its nodes
// and its random streams. Systems keep nothing of their own.
struct Match {
    ArenaScene& scene;
    MatchState& state;
    MatchNodes& nodes;
    MatchRandom& random;
    // Told each fight step as it starts; null in the game.
    std::function<void(FightStep)>* stepObserver = nullptr;

    BotNode& bot(CombatantSlot slot) const { return *nodes.machines[slotIndex(slot)]; }
    BotNode& player() const { return bot(CombatantSlot::player); }
    BotNode& opponent() const { return bot(CombatantSlot::opponent); }
    CombatantSystemsState& systems(CombatantSlot slot) const
    {
        return state.combatants.systems[slotIndex(slot)];
    }
    ArenaCondition& condition(CombatantSlot slot) const { return state.match.conditions[slotIndex(slot)]; }
    // The logical world size of the scene's current size.
    platform::geometry::Size worldSize() const;
    // The walls for motion, flames, pins and debris: (16, 16, max(W − 32, 40), max(H − 32, 40)).
    platform::geometry::Rect field() const;

    // Whether the slice must stop: the match ended, a callback reset it or paused it.
    bool sliceInterrupted(std::uint64_t roundID) const
    {
        return state.match.matchOver || state.match.mechanicsRoundID != roundID || state.match.pausedMatch;
    }
    void trace(FightStep step) const
    {
        if (stepObserver && *stepObserver) (*stepObserver)(step);
    }
    // Calls the host's engagement and HUD callbacks when they are set.
    void engaged(bool engaged) const;
    void publishHUD() const;
    // The match's HUD record as it stands.
    HUDSnapshot hud() const;
};

} // namespace clanktide
