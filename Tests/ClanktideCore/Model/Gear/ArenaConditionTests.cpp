/*
 * Checks the text a condition shows for a given clock time: the highest-ranked deadline still
 * ahead of the clock wins, and its remaining time is rounded up to whole seconds.
 */
#include "ClanktideCore/Model/Gear/ArenaCondition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using clanktide::ArenaCondition;

TEST(ArenaCondition, LabelShowsTheFirstActiveConditionRoundedUp)
{
    struct Case {
        const char* name;
        ArenaCondition condition;
        double now;
        std::optional<std::string> label;
    };
    // Starts from a default condition, so a case sets only the deadlines it is about.
    auto with = [](auto set) {
        ArenaCondition c;
        set(c);
        return c;
    };
    // Rank decides, not the time left: at 10, a hook until 12.5 leaves 2.5 and shows 3s, although
    // the shutdown lasts until 20. A deadline equal to the clock has already ended.
    const Case cases[] = {
        {"nothing set", {}, 10, std::nullopt},
        {"hooked outranks a longer shutdown", with([](auto& c) { c.reeled = 12.5, c.off = 20; }), 10,
         "HOOKED 3s"},
        {"deadline reached", with([](auto& c) { c.power = 10; }), 10, std::nullopt},
        {"caged outranks xp", with([](auto& c) { c.cage = 10.01, c.xp = 30; }), 10, "CAGED 1s"},
        {"fraction of a second", with([](auto& c) { c.clutter = 5.2; }), 5, "FILE CLUTTER 1s"},
        {"whole seconds", with([](auto& c) { c.net = 7, c.reverse = 9; }), 3, "TANGLED 4s"},
        {"past deadlines skipped", with([](auto& c) { c.off = 1, c.oil = 8; }), 2, "SKIDDING 6s"},
        {"ready and smoke never show", with([](auto& c) { c.ready = 50, c.nextSmoke = 50; }), 1,
         std::nullopt},
        {"inverted", with([](auto& c) { c.reverse = 2, c.cage = 9; }), 0, "INVERTED 2s"},
        {"overdrive last", with([](auto& c) { c.power = 1.5, c.xp = 0.5; }), 1, "OVERDRIVE 1s"},
        {"xp slow", with([](auto& c) { c.xp = 1.5, c.clutter = 8; }), 1, "XP SLOW 1s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.label(c.now), c.label) << c.name;
}

TEST(ArenaCondition, LabelSurvivesUnboundedDeadlines)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    ArenaCondition condition;
    condition.off = inf;
    // The seconds are capped at nine digits, so neither infinity nor 1e300 reaches an integer
    // conversion that could not hold it.
    EXPECT_EQ(condition.label(0), "OFFLINE 999999999s");
    condition.off = 1e300;
    EXPECT_EQ(condition.label(0), "OFFLINE 999999999s");
    condition.off = 5;
    // Every zero deadline lies ahead of a clock at minus infinity.
    EXPECT_EQ(condition.label(-inf), "HOOKED 999999999s");
    // Comparisons with NaN are false, so a NaN clock or deadline counts as nothing active.
    EXPECT_EQ(condition.label(std::nan("")), std::nullopt);
    condition.off = std::nan("");
    EXPECT_EQ(condition.label(0), std::nullopt);
}
