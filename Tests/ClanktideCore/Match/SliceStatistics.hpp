#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace clanktide::testing {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The value below which the share `q` of the samples lie; 0 without samples.
inline double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

} // namespace clanktide::testing
