#pragma once

#include <cstdint>
#include <numbers>

namespace clanktide {

enum class FloorSawPhase { retracted, warning, rising, active, retracting };

// One pop-up floor saw's timing: it rests hidden for a random time, warns, rises, cuts and sinks
// again, its blade spinning throughout. Its own generator makes a seeded match replay the same
// schedule.
struct FloorSawState {
    static constexpr double warningSeconds = 1;
    static constexpr double risingSeconds = 0.3;
    static constexpr double activeSeconds = 1.5;
    static constexpr double retractingSeconds = 0.4;
    static constexpr double shortestRest = 5;
    static constexpr double restSpread = 6;
    // The first rest of a round is shorter, so a saw may rise within the opening seconds.
    static constexpr double shortestFirstRest = 3;
    static constexpr double firstRestSpread = 5;
    // Two turns a second.
    static constexpr double bladeSpeed = 4 * std::numbers::pi;

    FloorSawPhase phase = FloorSawPhase::retracted;
    double remaining = 0;
    double duration = 0;
    std::uint64_t randomState = 0;
    // Radians, kept in [0, 2π).
    double bladePhase = 0;

    // A retracted saw whose first rest (3 … 8 s) is the first draw of the generator seeded with
    // `seed`; every later rest (5 … 11 s) comes from the advanced generator.
    static FloorSawState start(std::uint64_t seed);

    // Runs the clock by `dt` seconds, through as many phases as it covers. Only a positive, finite
    // step does anything.
    void advance(double dt);

    // How far the saw stands out of the floor, 0 … 1.
    double exposure() const;

    friend bool operator==(const FloorSawState&, const FloorSawState&) = default;

private:
    double drawRest();
    void enterNextPhase();
};

} // namespace clanktide
