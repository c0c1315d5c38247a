#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace clanktide {

// Where the front end stands. The raw words are what the status heartbeat writes.
enum class OverlayPhase { launcher, playing, paused, garage, results };

namespace overlay_phase {

inline constexpr std::array<OverlayPhase, 5> allCases{OverlayPhase::launcher, OverlayPhase::playing,
                                                      OverlayPhase::paused, OverlayPhase::garage,
                                                      OverlayPhase::results};

constexpr std::string_view rawValue(OverlayPhase phase)
{
    switch (phase) {
    case OverlayPhase::launcher:
        return "launcher";
    case OverlayPhase::playing:
        return "playing";
    case OverlayPhase::paused:
        return "paused";
    case OverlayPhase::garage:
        return "garage";
    case OverlayPhase::results:
        return "results";
    }
    return "launcher";
}

// Case-sensitive: "Garage" is no phase.
constexpr std::optional<OverlayPhase> fromRawValue(std::string_view text)
{
    for (OverlayPhase phase : allCases)
        if (rawValue(phase) == text) return phase;
    return std::nullopt;
}

} // namespace overlay_phase

} // namespace clanktide
