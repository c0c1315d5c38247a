/*
 * Checks the numbered jobs that build sample scene trees, and how advance works through them with
 * a render callback and a clock. Jobs 0 to 59 are machines, 60 to 62 hold a flame and 63 holds the
 * hazards. A tree that fails to render stays pending and is offered again, and only a success
 * completes the job.
 */
#include "ClanktideCore/Arena/FlamePresentation.hpp"
#include "ClanktideCore/Arena/FloorSawPresentation.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/MatchPrewarming.hpp"

#include <gtest/gtest.h>

using namespace clanktide;

TEST(MatchPrewarming, JobsCoverEveryMachineBothSidesCleanAndDamaged)
{
    // job / 4 picks the machine, the rest of that division the side, and an odd number the damage.
    // Job 59 is machine 14 as the rival with 99 hit points.
    for (int job : {0, 1, 2, 3, 57, 59}) {
        auto bot = std::dynamic_pointer_cast<BotNode>(MatchPrewarming::buildJob(job));
        ASSERT_TRUE(bot) << job;
        EXPECT_EQ(bot->kind(), BotKind::allCases()[std::size_t(job / 4)]) << job;
        EXPECT_EQ(bot->playsAsPlayer(), job % 4 < 2) << job;
        EXPECT_EQ(bot->hp, job % 2 ? 99 : 100) << job;
        EXPECT_EQ(bot->resources.shieldRemaining, 6) << job;
    }
    for (int job : {60, 61, 62}) {
        auto root = MatchPrewarming::buildJob(job);
        std::shared_ptr<FlamePresentation> flames;
        for (const auto& child : root->children())
            if (auto f = std::dynamic_pointer_cast<FlamePresentation>(child)) flames = f;
        ASSERT_TRUE(flames) << job;
        EXPECT_FALSE(flames->ports()[0]->polygons().empty()) << "the flame machine's flame is shown";
    }
    auto hazards = MatchPrewarming::buildJob(63);
    EXPECT_EQ(hazards->children().size(), 4u);
}

TEST(MatchPrewarming, AFailedRenderKeepsItsTreeAndCountsTheAttempt)
{
    MatchPrewarming prewarming;
    double clock = 0;
    // Each reading moves the clock on by 1 ms, so two attempts of 1 ms each add up to 0.002.
    UptimeClock uptime = [&] { return clock += 0.001; };
    prewarming.advance([](const platform::scene::Node&) { return false; }, uptime);
    auto tree = prewarming.pending;
    prewarming.advance([](const platform::scene::Node&) { return false; }, uptime);
    EXPECT_EQ(prewarming.pending, tree);
    EXPECT_EQ(prewarming.failedAttempts, 2);
    EXPECT_EQ(prewarming.completedJobs, 0);
    EXPECT_NEAR(prewarming.cpuSeconds, 0.002, 1e-12);
    // Succeeds only for the very tree kept from the first attempt, so a rebuilt one would not
    // complete the job.
    prewarming.advance([&](const platform::scene::Node& node) { return &node == tree.get(); }, uptime);
    EXPECT_EQ(prewarming.completedJobs, 1);
    EXPECT_FALSE(prewarming.pending);
}
