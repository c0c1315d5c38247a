#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace clanktide::sweep {

// The cosine and sine of the last heading asked for: a step that does not turn asks for the same one
// at every sample. Headings are told apart bit for bit, so a cached pair is exactly the fresh one.
struct Turning {
    std::uint64_t heading = 0;
    double cos = 1, sin = 0;

    void turnTo(double h)
    {
        if (std::bit_cast<std::uint64_t>(h) == heading) return;
        heading = std::bit_cast<std::uint64_t>(h);
        cos = std::cos(h);
        sin = std::sin(h);
    }
};

} // namespace clanktide::sweep
