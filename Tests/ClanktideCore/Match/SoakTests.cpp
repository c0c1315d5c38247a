#include "SoakRun.hpp"

#include <gtest/gtest.h>

using namespace clanktide;

// One seeded match per player machine, as the soak runs a thousand.
TEST(Soak, EveryPlayerMachineFinishesAMatchCleanly)
{
    std::uint64_t seed = 1;
    for (BotKind player : BotKind::allCases()) {
        soak::Outcome outcome = soak::run(seed, player);
        EXPECT_TRUE(outcome.failure.empty()) << soak::describe(seed, outcome) << ": " << outcome.failure;
        EXPECT_TRUE(outcome.title) << soak::describe(seed, outcome);
        ++seed;
    }
}
