#pragma once

#include "ClanktideCore/Screens/OverlayPhase.hpp"

namespace clanktide {

// The front end's phase with the two questions asked of it.
struct OverlayFlow {
    OverlayPhase phase = OverlayPhase::launcher;

    // Only a running match takes arena input.
    constexpr bool acceptsArenaInput() const { return phase == OverlayPhase::playing; }
    // The small control panel shows everywhere but in the garage and during play.
    constexpr bool showsCompactControls() const
    {
        return phase == OverlayPhase::launcher || phase == OverlayPhase::paused ||
               phase == OverlayPhase::results;
    }

    constexpr void show(OverlayPhase next) { phase = next; }
    // Losing focus pauses a match in play; whether it did.
    constexpr bool loseFocus()
    {
        if (phase != OverlayPhase::playing) return false;
        phase = OverlayPhase::paused;
        return true;
    }
};

} // namespace clanktide
