/*
 * Builds a HUDSnapshot from the few values the launcher tests vary and fixes the rest.
 */
#pragma once

#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"

#include <optional>
#include <string>

namespace launcher_testing {

// A finished or paused match as the panel sees it.
inline clanktide::HUDSnapshot snapshot(std::string player, std::string opponent, double playerHP,
                                       double opponentHP, double seconds,
                                       std::optional<clanktide::HUDMatchResult> result = {})
{
    using namespace clanktide;
    // The one result argument sets both the flag and the outcome, so the two can't disagree.
    return HUDSnapshot(std::move(player), std::move(opponent), playerHP, opponentHP, seconds, 0, 0, "", false,
                       result.has_value(), {}, {}, 1, 0, HUDMatchPhase::fight, 0, result, {}, {}, {}, {});
}

} // namespace launcher_testing
