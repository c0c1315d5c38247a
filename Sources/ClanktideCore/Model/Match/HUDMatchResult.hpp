#pragma once

#include "ClanktideCore/Model/Damage/CombatantSlot.hpp"

#include <cstdint>

namespace clanktide {

// The HUD names the sides with the model's slot.
using HUDCombatantSlot = CombatantSlot;

// How a finished match came out: one side won, or neither did.
struct HUDMatchResult {
    enum class Kind : std::uint8_t { winner, draw };

    Kind kind = Kind::draw;
    // The winning side; meaningless for a draw.
    HUDCombatantSlot slot = HUDCombatantSlot::player;

    static constexpr HUDMatchResult winner(HUDCombatantSlot side) { return {Kind::winner, side}; }
    static constexpr HUDMatchResult draw() { return {Kind::draw, HUDCombatantSlot::player}; }
    constexpr bool isWinner(HUDCombatantSlot side) const { return kind == Kind::winner && slot == side; }

    friend constexpr bool operator==(HUDMatchResult a, HUDMatchResult b)
    {
        return a.kind == b.kind && (a.kind == Kind::draw || a.slot == b.slot);
    }
};

enum class HUDMatchFinishReason : std::uint8_t { knockout, timeLimit };

} // namespace clanktide
