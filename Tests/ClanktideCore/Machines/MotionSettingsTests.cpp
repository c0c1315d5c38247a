#include "ClanktideCore/Machines/MotionSettings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace clanktide;

namespace {

// The variable is read once, at the first use: each case runs in a fresh copy of the test
// program (the thread-safe death-test style re-executes it) with the variable set first.
int firstUse(const char* value, bool systemPreference)
{
    if (value)
        ::setenv("CLANKTIDE_REDUCE_MOTION", value, 1);
    else
        ::unsetenv("CLANKTIDE_REDUCE_MOTION");
    const bool before = MotionSettings::reduceMotion();
    MotionSettings::adoptSystemPreference(systemPreference);
    // Bit 0: the value at start, bit 1: after the desktop's preference, bit 2: decided by the variable.
    return int(before) | int(MotionSettings::reduceMotion()) << 1 |
           int(MotionSettings::decidedByEnvironment()) << 2;
}

TEST(MotionSettings, TheEnvironmentDecidesAtStartAndOutranksTheDesktop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* value;
        bool desktop;
        int want;
    };
    const Case cases[] = {
        {nullptr, true, 0b010}, // unset: false, then the desktop's choice
        {"1", false, 0b111},    {"0", true, 0b100}, {"yes", true, 0b010}, // anything else is no decision
        {"", false, 0b000},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(std::exit(firstUse(c.value, c.desktop)), ::testing::ExitedWithCode(c.want), "")
            << (c.value ? c.value : "(unset)");
}

TEST(MotionSettings, ATestCanSetIt)
{
    MotionSettings::setReduceMotion(true);
    EXPECT_TRUE(MotionSettings::reduceMotion());
    MotionSettings::setReduceMotion(false);
    EXPECT_FALSE(MotionSettings::reduceMotion());
}

} // namespace
