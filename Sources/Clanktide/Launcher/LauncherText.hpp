#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "ClanktideCore/Screens/OverlayPhase.hpp"

#include <optional>
#include <string>

namespace clanktide {

// What the launcher panel shows for a state the controller pushes: the texts, the card's machine
// and the chosen chips. A pure function, so every row of the results table is testable alone.
struct LauncherText {
    BotSelection cardMachine = BotSelection::kilnjaw;
    std::string ability;
    std::string detail;
    // Written in the launcher only ("PRESS E" / "HOLD E", "03 / 15").
    std::optional<std::string> specialKey;
    std::optional<std::string> count;
    std::string primaryTitle;
    std::string secondaryTitle;
    int formatIndex = 0;
    int modeIndex = 0;

    static LauncherText of(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
                           const std::optional<std::string>& result,
                           const std::optional<HUDSnapshot>& snapshot, bool wantsCircuit,
                           const std::optional<ArenaCircuit>& circuit, bool clearFloor);

    // "KILNJAW 42 HP  ·  SLAGBAR 0 HP\n1:24 remaining. Rematch resets this matchup."
    static std::string matchSummary(const HUDSnapshot& snapshot, bool paused);
    // A shown number: finite and not negative, capped at 99999 and rounded up; anything else 0.
    static int shownNumber(double value);
};

} // namespace clanktide
