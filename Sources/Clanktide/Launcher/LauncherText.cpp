/*
 * Turns the pushed match state into the panel's strings and chip indices. of() first sets what
 * every phase shares, then returns early for the launcher. Paused and finished matches get general
 * texts, and a finished match with a recorded result then has its headline replaced and its detail
 * and button adjusted by outcome and circuit progress. Nothing is kept between calls.
 */
#include "Clanktide/Launcher/LauncherText.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace clanktide {

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

int indexOf(BotSelection selection)
{
    const auto& all = BotSelection::allCases();
    auto it = std::find(all.begin(), all.end(), selection);
    return it == all.end() ? -1 : int(it - all.begin());
}

} // namespace

int LauncherText::shownNumber(double value)
{
    if (!std::isfinite(value) || value < 0) return 0;
    // Rounding up keeps a fighter with 0.2 HP at 1 instead of 0. The cap comes before the cast, so
    // a huge value can't overflow int.
    return int(std::ceil(std::min(value, 99999.0)));
}

std::string LauncherText::matchSummary(const HUDSnapshot& snapshot, bool paused)
{
    // The seconds are rounded before they are split, so 83.4 becomes 84 and prints as 1:24, and
    // the seconds part can't reach 60.
    int seconds = shownNumber(snapshot.secondsRemaining);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
    std::string text;
    text += snapshot.playerName + " " + std::to_string(shownNumber(snapshot.playerHP)) + " HP  ·  ";
    text += snapshot.opponentName + " " + std::to_string(shownNumber(snapshot.opponentHP)) + " HP\n";
    text += clock;
    text += " remaining. ";
    text += paused ? "Resume keeps this match." : "Rematch resets this matchup.";
    return text;
}

LauncherText LauncherText::of(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
                              const std::optional<std::string>& result,
                              const std::optional<HUDSnapshot>& snapshot, bool wantsCircuit,
                              const std::optional<ArenaCircuit>& circuit, bool clearFloor)
{
    LauncherText out;
    const bool launcher = phase == OverlayPhase::launcher;

    out.cardMachine = selection;
    // After the launcher the card follows the machine in the snapshot, found by its lowercased
    // name. A name that matches no raw value leaves the current selection on the card.
    if (!launcher && snapshot)
        if (auto named = BotSelection::fromRawValue(lowered(snapshot->playerName))) out.cardMachine = *named;

    out.formatIndex = wantsCircuit ? 1 : 0;
    // Windowed mode wins over clearFloor, so the clear-overlay chip is marked only in a mode other
    // than windowed.
    out.modeIndex = mode == ArenaWindowMode::windowed ? 2 : clearFloor ? 1 : 0;
    out.secondaryTitle = launcher ? "Garage" : "Launcher";

    if (launcher) {
        int i = indexOf(selection);
        if (i >= 0) {
            char count[32];
            std::snprintf(count, sizeof count, "%02d / %02d", i + 1, int(BotSelection::allCases().size()));
            out.count = count;
        }
        std::string_view special = selection.specialName();
        out.ability = std::string(special);
        out.specialKey = lowered(special).find("flame") != std::string::npos ? "HOLD E" : "PRESS E";
        out.detail = std::string(selection.specialBriefing());
        out.primaryTitle = wantsCircuit ? "Start three-bout circuit" : "Fight Vorka Bot";
        return out;
    }

    const bool paused = phase == OverlayPhase::paused;
    out.ability = paused ? "Match paused" : result ? *result : "Match complete";
    out.detail = snapshot ? matchSummary(*snapshot, paused) : "";
    out.primaryTitle = paused ? "Resume Match" : "Rematch";
    // Without a recorded result the general texts above stand. Past this point the snapshot
    // exists, and the outcome code appends to its summary.
    if (phase != OverlayPhase::results || !snapshot || !snapshot->matchResult) return out;

    const HUDMatchResult outcome = *snapshot->matchResult;
    // Shared by draws and losses. Outside a circuit it changes nothing and the button stays
    // "Rematch". The index counts from 0, so index 1 reads "Retry Bout 2".
    auto retry = [&] {
        if (!circuit) return;
        out.detail += "\n" + std::string(circuit->bout().tip);
        out.primaryTitle = "Retry Bout " + std::to_string(circuit->index() + 1);
    };
    if (outcome.kind == HUDMatchResult::Kind::draw) {
        out.ability = "Draw";
        retry();
    } else if (outcome.slot == HUDCombatantSlot::opponent) {
        out.ability = snapshot->opponentName + " wins";
        retry();
    } else {
        out.ability = snapshot->playerName + " wins";
        if (circuit) {
            // An empty next() means the last bout was won, so the champion title replaces the
            // plain win line.
            if (auto next = circuit->next()) {
                std::string rival = next->rival.displayName();
                out.detail += "\nNext · " + rival + ". " + std::string(next->tip);
                out.primaryTitle = "Fight " + rival;
            } else {
                out.ability = "Circuit champion";
                out.primaryTitle = "Finish Circuit";
            }
        }
    }
    return out;
}

} // namespace clanktide
