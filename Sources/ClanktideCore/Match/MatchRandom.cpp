#include "ClanktideCore/Match/MatchRandom.hpp"

#include <algorithm>
#include <random>

namespace clanktide {

std::uint64_t MatchRandom::systemSeed()
{
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

std::uint64_t MatchRandom::beginRound()
{
    roundSeed_ = fixedSeed_ ? *fixedSeed_ : seedSource();
    // Each stream starts from its own mix of the round seed, so none shadows another.
    SplitMix64 mixer{roundSeed_};
    pickups = SplitMix64{mixer.next()};
    effects = SplitMix64{mixer.next()};
    floorSawSeed = mixer.next();
    return roundSeed_;
}

int MatchRandom::below(SplitMix64& stream, int n)
{
    if (n <= 1) return 0;
    return std::min(n - 1, int(stream.nextUnit() * n));
}

} // namespace clanktide
