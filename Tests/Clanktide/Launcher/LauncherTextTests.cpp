/*
 * Checks the launcher's wording by calling LauncherText with plain state and no view. In the
 * launcher phase the text follows the selected machine, format and mode. In the other phases it
 * follows the snapshot, the outcome and the circuit's bout, with the selection as a fallback for
 * the card. Strings are compared whole, so spacing and line breaks count as part of the result.
 */
#include "Clanktide/Launcher/LauncherText.hpp"

#include "Clanktide/Launcher/LauncherTesting.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace clanktide;
using launcher_testing::snapshot;

namespace {

const auto& all = BotSelection::allCases();

// Searches by name so the test needn't know which machine has the flame. If none matches it
// returns the first machine, and the caller's ASSERT catches that.
BotSelection flameMachine()
{
    for (BotSelection s : all)
        if (std::string(s.specialName()).find("Flame") != std::string::npos) return s;
    return all[0];
}

// Bouts count from zero here and from one in the text: circuitAt(1) has one win behind it and
// reads as "Bout 2". A player win is used because it moves the circuit on.
ArenaCircuit circuitAt(int bout)
{
    ArenaCircuit circuit(BotSelection::kilnjaw);
    for (int i = 0; i < bout; ++i)
        circuit.advance(HUDMatchResult::winner(HUDCombatantSlot::player));
    return circuit;
}

} // namespace

TEST(LauncherText, LauncherPhaseDescribesTheSelection)
{
    // The count is the index plus one in two digits, so all[2] reads "03 / 15". Overlay with a
    // clear floor is mode 1, while windowed is mode 2 even with the clear flag set.
    struct Case {
        BotSelection selection;
        bool circuit;
        ArenaWindowMode mode;
        bool clearFloor;
        const char* count;
        const char* primary;
        int formatIndex, modeIndex;
    } cases[] = {
        {all[0], false, ArenaWindowMode::overlay, false, "01 / 15", "Fight Vorka Bot", 0, 0},
        {all[2], true, ArenaWindowMode::overlay, true, "03 / 15", "Start three-bout circuit", 1, 1},
        {all[14], false, ArenaWindowMode::windowed, true, "15 / 15", "Fight Vorka Bot", 0, 2},
    };
    for (const Case& c : cases) {
        // A result text is passed in to show that this phase doesn't use it.
        LauncherText t = LauncherText::of(OverlayPhase::launcher, c.selection, c.mode, "ignored",
                                          std::nullopt, c.circuit, std::nullopt, c.clearFloor);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.primaryTitle, c.primary);
        EXPECT_EQ(t.formatIndex, c.formatIndex);
        EXPECT_EQ(t.modeIndex, c.modeIndex);
        EXPECT_EQ(t.secondaryTitle, "Garage");
        EXPECT_EQ(t.ability, c.selection.specialName());
        EXPECT_EQ(t.detail, c.selection.specialBriefing());
        EXPECT_EQ(t.cardMachine, c.selection);
    }
}

TEST(LauncherText, OnlyFlameSpecialsAreHeld)
{
    BotSelection flame = flameMachine();
    // Makes sure at least one machine takes the "HOLD E" branch, so the loop tests both answers.
    ASSERT_NE(std::string(flame.specialName()).find("Flame"), std::string::npos);
    for (BotSelection s : all) {
        LauncherText t =
            LauncherText::of(OverlayPhase::launcher, s, ArenaWindowMode::overlay, {}, {}, false, {}, false);
        std::string special(s.specialName());
        // Both spellings are searched, since the word can stand inside a name in lower case.
        bool flames =
            special.find("Flame") != std::string::npos || special.find("flame") != std::string::npos;
        EXPECT_EQ(t.specialKey, flames ? "HOLD E" : "PRESS E") << special;
    }
}

TEST(LauncherText, PausedAndResultsFollowTheOutcome)
{
    using R = HUDMatchResult;
    const auto won = R::winner(HUDCombatantSlot::player);
    const auto lost = R::winner(HUDCombatantSlot::opponent);
    const std::string summary = "\n0:30 remaining. Rematch resets this matchup.";
    // An empty bout means no circuit is running. The detail text starts with the same hit point
    // line in each case, so a case lists just what follows it.
    struct Case {
        OverlayPhase phase;
        std::optional<std::string> result;
        std::optional<R> outcome;
        std::optional<int> bout;
        const char* ability;
        const char* primary;
        std::string detailTail;
    } cases[] = {
        {OverlayPhase::paused, "KILNJAW wins", won, std::nullopt, "Match paused", "Resume Match",
         "\n0:30 remaining. Resume keeps this match."},
        {OverlayPhase::results, std::nullopt, std::nullopt, std::nullopt, "Match complete", "Rematch",
         summary},
        {OverlayPhase::results, "Time", std::nullopt, std::nullopt, "Time", "Rematch", summary},
        {OverlayPhase::results, "x", won, std::nullopt, "KILNJAW wins", "Rematch", summary},
        {OverlayPhase::results, "x", lost, std::nullopt, "WEDGE wins", "Rematch", summary},
        {OverlayPhase::results, "x", lost, 1, "WEDGE wins", "Retry Bout 2",
         summary + "\nIts spinning disk is on the tail. Approach the nose."},
        {OverlayPhase::results, "x", R::draw(), 0, "Draw", "Retry Bout 1",
         summary + "\nCircle the scoop and attack from the side."},
        {OverlayPhase::results, "x", won, 0, "KILNJAW wins", "Fight KEEL",
         summary + "\nNext · KEEL. Its spinning disk is on the tail. Approach the nose."},
        {OverlayPhase::results, "x", won, 2, "Circuit champion", "Finish Circuit", summary},
        {OverlayPhase::garage, "x", won, std::nullopt, "x", "Rematch", summary},
    };
    // Without a circuit, results prefer the outcome to the text: "x" with a win reads "KILNJAW
    // wins", and "Time" shows when there is no outcome. In a circuit, a loss or draw retries the
    // same bout, a win names the next rival, and a win in bout index 2 finishes. Paused and garage
    // don't announce the winner.
    for (const Case& c : cases) {
        std::optional<ArenaCircuit> circuit;
        if (c.bout) circuit = circuitAt(*c.bout);
        auto snap = snapshot("KILNJAW", "WEDGE", 42, 0, 30, c.outcome);
        LauncherText t = LauncherText::of(c.phase, BotSelection::slagbar, ArenaWindowMode::overlay, c.result,
                                          snap, c.bout.has_value(), circuit, false);
        EXPECT_EQ(t.ability, c.ability) << c.ability;
        EXPECT_EQ(t.primaryTitle, c.primary) << c.ability;
        EXPECT_EQ(t.detail, "KILNJAW 42 HP  ·  WEDGE 0 HP" + c.detailTail) << c.ability;
        EXPECT_EQ(t.secondaryTitle, "Launcher");
        // The selection passed in is slagbar, so kilnjaw can only have come from the player's name
        // in the snapshot.
        EXPECT_EQ(t.cardMachine, BotSelection::kilnjaw) << "the card shows the player's machine";
        EXPECT_FALSE(t.count.has_value());
    }
}

TEST(LauncherText, CardFallsBackToTheSelection)
{
    // A name that matches no machine must not leave the card empty: it shows the selection
    // instead.
    auto odd = snapshot("NOT-A-MACHINE", "WEDGE", 10, 10, 10);
    EXPECT_EQ(LauncherText::of(OverlayPhase::paused, BotSelection::keel, ArenaWindowMode::overlay, {}, odd,
                               false, {}, false)
                  .cardMachine,
              BotSelection::keel);
    LauncherText none = LauncherText::of(OverlayPhase::paused, BotSelection::keel, ArenaWindowMode::overlay,
                                         {}, {}, false, {}, false);
    EXPECT_EQ(none.cardMachine, BotSelection::keel);
    // With no snapshot there is nothing to sum up, so the detail is empty rather than a line of
    // zeros.
    EXPECT_EQ(none.detail, "");
    auto real = snapshot("WEDGE", "KEEL", 10, 10, 10);
    EXPECT_EQ(LauncherText::of(OverlayPhase::launcher, BotSelection::keel, ArenaWindowMode::overlay, {}, real,
                               false, {}, false)
                  .cardMachine,
              BotSelection::keel)
        << "the launcher shows the selection";
}

TEST(LauncherText, SummaryNumbersAreSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds round up: 83.2 becomes 84, shown as 1:24, and 59.01 becomes a full minute. Negative,
    // NaN and infinite values give zero. Large finite ones stop at 99999, which as a clock is 1666
    // * 60 + 39, or 1666:39.
    struct Case {
        double seconds, hp;
        const char* clock;
        const char* hpText;
    } cases[] = {
        {83.2, 41.5, "1:24", "42 HP"},       {-3, -1, "0:00", "0 HP"},
        {nan, nan, "0:00", "0 HP"},          {inf, inf, "0:00", "0 HP"},
        {1e12, 1e12, "1666:39", "99999 HP"}, {0, 0, "0:00", "0 HP"},
        {59.01, 100, "1:00", "100 HP"},
    };
    for (const Case& c : cases) {
        std::string text = LauncherText::matchSummary(snapshot("KEEL", "WEDGE", c.hp, 7, c.seconds), false);
        EXPECT_EQ(text, std::string("KEEL ") + c.hpText + "  ·  WEDGE 7 HP\n" + c.clock +
                            " remaining. Rematch resets this matchup.");
    }
    // The flag picks the closing sentence: true is for a paused match that can resume, false for
    // one that is over.
    EXPECT_EQ(LauncherText::matchSummary(snapshot("KEEL", "WEDGE", 1, 2, 3), true),
              "KEEL 1 HP  ·  WEDGE 2 HP\n0:03 remaining. Resume keeps this match.");
}
