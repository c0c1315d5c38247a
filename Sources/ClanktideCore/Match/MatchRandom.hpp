#pragma once

#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace clanktide {

// The match's random streams, all derived at every reset from one round seed, so a match with a
// fixed seed replays exactly. The operating system's source is read only when no seed is fixed.
class MatchRandom {
public:
    // 8 bytes of the operating system's random source.
    static std::uint64_t systemSeed();

    // The seed every reset starts from; none draws a fresh one from `seedSource` each time.
    void setFixedSeed(std::optional<std::uint64_t> seed) { fixedSeed_ = seed; }
    std::optional<std::uint64_t> fixedSeed() const { return fixedSeed_; }
    // Where unfixed round seeds come from; the system source by default.
    std::function<std::uint64_t()> seedSource = systemSeed;

    // Starts the streams of a new round and returns its seed.
    std::uint64_t beginRound();
    std::uint64_t roundSeed() const { return roundSeed_; }

    // The pickup chosen at a reset.
    SplitMix64 pickups;
    // Draws for presentation only, so the frame rate never changes the simulation.
    SplitMix64 effects;
    // The floor-saw schedules' seed of this round.
    std::uint64_t floorSawSeed = 0;

    // A uniform integer in 0 … n − 1 (n ≥ 1).
    static int below(SplitMix64& stream, int n);

private:
    std::optional<std::uint64_t> fixedSeed_;
    std::uint64_t roundSeed_ = 0;
};

} // namespace clanktide
