// The soak: SOAK_MATCHES seeded matches from SOAK_SEED (1,000 from 1 by default); a failure prints
// its seed and pairing, which SOAK_SEED=<seed> SOAK_MATCHES=1 replays.
#include "SoakRun.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace clanktide;

namespace {

// Reads a decimal number, falling back when the variable is unset, empty or not wholly a number.
// For example, "12x" stops at the x, so the end check fails and the fallback is used.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == 0 ? value : fallback;
}

} // namespace

int main()
{
    std::uint64_t first = fromEnvironment("SOAK_SEED", 1);
    std::uint64_t count = fromEnvironment("SOAK_MATCHES", 1000);
    std::map<std::string, int> titles;
    int failures = 0;
    long long frames = 0;
    auto began = std::chrono::steady_clock::now();
    // The range is half open: with the defaults it runs seeds 1 to 1000. Seeds are consecutive, so
    // a failing one can be run alone.
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        soak::Outcome outcome = soak::run(seed);
        frames += outcome.frames;
        // A failed match is counted and left out of the tally below, because its title may not be
        // set.
        if (!outcome.failure.empty()) {
            ++failures;
            std::printf("FAIL %s: %s\n", soak::describe(seed, outcome).c_str(), outcome.failure.c_str());
            // Flushed at once, so the line is already out if a later match crashes the process.
            std::fflush(stdout);
            continue;
        }
        // The rival's title also ends in " WINS", so it has to be excluded by name before the
        // suffix can mean a player win.
        ++titles[outcome.title->ends_with(" WINS") && *outcome.title != "VORKA BOT WINS" ? "player wins"
                 : *outcome.title == "DRAW"                                              ? "draws"
                                                                                         : "rival wins"];
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("soak: %llu matches from seed %llu, %d failed, %lld frames, %.1f s\n",
                (unsigned long long)count, (unsigned long long)first, failures, frames, seconds);
    for (const auto& [kind, n] : titles)
        std::printf("  %s: %d\n", kind.c_str(), n);
    // The exit status carries the verdict, so a script can rely on it without reading the output.
    return failures == 0 ? 0 : 1;
}
