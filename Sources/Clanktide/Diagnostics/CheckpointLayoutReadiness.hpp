#pragma once

#include <optional>
#include <vector>

namespace clanktide {

// A flat list of numbers that stands for a layout; two are equal when they have the same count
// and exactly equal elements.
using CheckpointSignature = std::vector<double>;

// Readiness of a settling layout: two identical signatures in a row.
struct CheckpointLayoutReadiness {
    std::optional<CheckpointSignature> previous;

    // Keeps the signature and says whether it equals the one before; none never does and
    // forgets the one before.
    bool observe(const std::optional<CheckpointSignature>& signature)
    {
        const bool same = signature && previous && *signature == *previous;
        previous = signature;
        return same;
    }
};

} // namespace clanktide
