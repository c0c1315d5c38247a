#pragma once

#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "ClanktideCore/Screens/OverlayPhase.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace clanktide::MatchTelemetry {

// What the coach service hears of the match: names, hit points, the clock, the phase, the result
// and the round (as decimal text).
nlohmann::json make(const HUDSnapshot& snapshot, OverlayPhase phase,
                    const std::optional<std::string>& resultTitle);

} // namespace clanktide::MatchTelemetry
