/*
 * Numbers the stages of a fight slice and gives each a readable label, with the enumerator's value
 * serving as the index into the label table.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace clanktide {

// The steps of one fight slice, in the order they run. A step trace names each as it starts.
enum class FightStep : std::uint8_t {
    // Values must start at zero and run without gaps, since both the count and the name lookup
    // rely on it.
    knockoutCheck,
    clock,
    timeout,
    boostRequest,
    verticalFlight,
    resources,
    specials,
    driving,
    conditionWindows,
    blockedMotionEmptied,
    acceptedMotion,
    weapons,
    clamps,
    blockingDebris,
    flames,
    hammers,
    wallSawBlade,
    sawBites,
    floorSaws,
    railHazards,
    pickup,
    tires,
    finalKnockoutCheck,
    botMechanics,
    presentationRefresh,
    shadows,
    effectsAdvance,
    camera,
};

// Correct only while camera is the last step; one added after it would not be counted.
inline constexpr std::size_t fightStepCount = std::size_t(FightStep::camera) + 1;

constexpr std::string_view fightStepName(FightStep step)
{
    // In enumerator order, from 0 for the knockout check to 27 for the camera. A new step needs
    // its label at the same position, or the later labels shift.
    constexpr std::string_view names[] = {
        "knockout check",
        "clock",
        "timeout",
        "boost request",
        "vertical flight",
        "resources",
        "specials",
        "driving",
        "condition windows",
        "blocked motion emptied",
        "accepted motion",
        "weapons",
        "clamps",
        "blocking debris",
        "flames",
        "hammers",
        "wall-saw blade",
        "saw bites",
        "floor saws",
        "rail hazards",
        "pickup",
        "tires",
        "final knockout check",
        "bot mechanics",
        "presentation refresh",
        "shadows",
        "effects advance",
        "camera",
    };
    return names[std::size_t(step)];
}

} // namespace clanktide
