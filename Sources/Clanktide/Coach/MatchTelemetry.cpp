/*
 * Flattens the HUD's state into one JSON object, reducing the overlay phase and the match-over
 * flag to three phase words.
 */
#include "Clanktide/Coach/MatchTelemetry.hpp"

#include <cmath>

namespace clanktide::MatchTelemetry {

namespace {
// Hit points and the clock are mostly whole: written as integers they need no rewriting later.
nlohmann::json number(double value)
{
    // Up to 2^53 a double holds every integer exactly, so 75.0 becomes 75 while 75.5 stays a
    // double. NaN fails the first test and infinity the second, so neither reaches the cast.
    if (value == std::trunc(value) && std::fabs(value) <= 9007199254740992.0) return std::int64_t(value);
    return value;
}
} // namespace

nlohmann::json make(const HUDSnapshot& snapshot, OverlayPhase phase,
                    const std::optional<std::string>& resultTitle)
{
    // A finished match reads as "paused_or_result" even while the overlay phase is still playing.
    const char* phaseText = phase == OverlayPhase::launcher                        ? "launcher"
                            : phase != OverlayPhase::playing || snapshot.matchOver ? "paused_or_result"
                                                                                   : "fight";
    return {
        {"player", snapshot.playerName},
        {"opponent", snapshot.opponentName},
        {"player_hp", number(snapshot.playerHP)},
        {"opponent_hp", number(snapshot.opponentHP)},
        {"seconds", number(snapshot.secondsRemaining)},
        {"phase", phaseText},
        {"result", resultTitle.value_or("")},
        {"round", std::to_string(snapshot.mechanicsRoundID)},
    };
}

} // namespace clanktide::MatchTelemetry
