#include "Clanktide/Coach/MatchTelemetry.hpp"

namespace clanktide::MatchTelemetry {

nlohmann::json make(const HUDSnapshot& snapshot, OverlayPhase phase,
                    const std::optional<std::string>& resultTitle)
{
    const char* phaseText = phase == OverlayPhase::launcher                        ? "launcher"
                            : phase != OverlayPhase::playing || snapshot.matchOver ? "paused_or_result"
                                                                                   : "fight";
    return {
        {"player", snapshot.playerName},        {"opponent", snapshot.opponentName},
        {"player_hp", snapshot.playerHP},       {"opponent_hp", snapshot.opponentHP},
        {"seconds", snapshot.secondsRemaining}, {"phase", phaseText},
        {"result", resultTitle.value_or("")},   {"round", std::to_string(snapshot.mechanicsRoundID)},
    };
}

} // namespace clanktide::MatchTelemetry
