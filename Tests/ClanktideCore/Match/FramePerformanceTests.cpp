/*
 * Checks a record of frame times that takes seconds, an interval and then a CPU time, and reports
 * milliseconds. A ring of 300 frames feeds the recent percentiles, while the frame count, the
 * first CPU time and the worst values cover all frames recorded.
 */
#include "ClanktideCore/Match/FramePerformance.hpp"

#include <gtest/gtest.h>

using clanktide::FramePerformance;

TEST(FramePerformance, FreshRecordReportsZeros)
{
    auto snapshot = FramePerformance{}.snapshot();
    // Together with the lookups by at, which throws on a missing key, the size shows that these
    // six keys are present and no others.
    ASSERT_EQ(snapshot.size(), 6u);
    for (const char* key : {"frames", "firstUpdateCPUMS", "worstUpdateCPUMS", "recentUpdateP95MS",
                            "worstFrameIntervalMS", "recentFrameIntervalP95MS"})
        EXPECT_EQ(snapshot.at(key), 0) << key;
}

TEST(FramePerformance, OneFrameWithoutAnInterval)
{
    FramePerformance performance;
    performance.record(0, 0.002);
    auto s = performance.snapshot();
    EXPECT_EQ(s["frames"], 1);
    EXPECT_DOUBLE_EQ(s["firstUpdateCPUMS"], 2);
    EXPECT_DOUBLE_EQ(s["worstUpdateCPUMS"], 2);
    EXPECT_DOUBLE_EQ(s["recentUpdateP95MS"], 2);
    EXPECT_EQ(s["worstFrameIntervalMS"], 0);
    EXPECT_EQ(s["recentFrameIntervalP95MS"], 0);
}

TEST(FramePerformance, PercentileIndexFollowsTheCount)
{
    struct Case {
        int count;
        double expected; // samples are 1 … count ms, so the value names the index + 1
    };
    // The index into the sorted samples is 0.95 times the count, rounded down: 100 samples give
    // index 95, which holds 96 ms, and 300 give 285, which holds 286 ms.
    for (Case c : {Case{20, 20}, Case{100, 96}, Case{300, 286}}) {
        FramePerformance performance;
        // Recorded in reverse so the ring is not already sorted.
        for (int i = c.count; i >= 1; --i)
            performance.record(i / 1000.0, i / 1000.0);
        auto s = performance.snapshot();
        EXPECT_DOUBLE_EQ(s["recentUpdateP95MS"], c.expected) << c.count;
        EXPECT_DOUBLE_EQ(s["recentFrameIntervalP95MS"], c.expected) << c.count;
    }
}

TEST(FramePerformance, RingOverwritesTheOldestWhileTotalsCoverEveryFrame)
{
    FramePerformance performance;
    performance.record(0.5, 0.009); // the worst frame, soon out of the ring
    for (int i = 1; i < 300; ++i)
        performance.record(0.001, 0.001);
    // With 300 frames recorded the cursor is back at 0, so the next one replaces the slow first
    // frame.
    EXPECT_EQ(performance.cursor, 0u);
    performance.record(0.002, 0.003);
    EXPECT_DOUBLE_EQ(performance.cpu[0], 3);
    EXPECT_DOUBLE_EQ(performance.intervals[0], 2);
    EXPECT_EQ(performance.cursor, 1u);
    performance.record(0.004, 0.004);
    EXPECT_DOUBLE_EQ(performance.cpu[1], 4);
    EXPECT_EQ(performance.cpu.size(), 300u);

    auto s = performance.snapshot();
    EXPECT_EQ(s["frames"], 302);
    EXPECT_DOUBLE_EQ(s["firstUpdateCPUMS"], 9);
    EXPECT_DOUBLE_EQ(s["worstUpdateCPUMS"], 9);
    EXPECT_DOUBLE_EQ(s["worstFrameIntervalMS"], 500);
    // The ring now holds 3, 4 and 298 samples of 1 ms, so index 285 reads 1. The 9 ms and 500 ms
    // survive only in the totals.
    EXPECT_DOUBLE_EQ(s["recentUpdateP95MS"], 1);
}

TEST(FramePerformance, ZeroIntervalsStayOutOfTheIntervalPercentileOnly)
{
    FramePerformance performance;
    for (int i = 0; i < 10; ++i)
        performance.record(0, 0.001);
    performance.record(0.016, 0.001);
    auto s = performance.snapshot();
    EXPECT_DOUBLE_EQ(s["recentFrameIntervalP95MS"], 16);
    // All 11 frames count here, each with 1 ms of CPU time. For the intervals only the 16 ms one
    // is left, at index 0.
    EXPECT_DOUBLE_EQ(s["recentUpdateP95MS"], 1);
}
