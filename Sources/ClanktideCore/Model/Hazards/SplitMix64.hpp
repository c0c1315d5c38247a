#pragma once

#include <cstdint>

namespace clanktide {

// The small, fully deterministic generator that seeded game schedules are drawn from.
struct SplitMix64 {
    std::uint64_t state = 0;

    constexpr std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1) from the top 53 bits.
    constexpr double nextUnit() { return double(next() >> 11) * 0x1.0p-53; }
};

} // namespace clanktide
