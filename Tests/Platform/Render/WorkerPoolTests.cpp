#include "Platform/Render/Private/WorkerPool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::render::WorkerPool;

// Every task runs exactly once per run, run after run, whatever the width; a lost or doubled
// task would be a shape drawn blank or rasterised into a buffer twice at once.
TEST(WorkerPool, RunsEachTaskOnceAndReturnsWhenAllAreDone)
{
    WorkerPool pool(4);
    struct Case {
        size_t count, width;
    };
    for (Case c : {Case{0, 4}, Case{1, 4}, Case{3, 1}, Case{7, 2}, Case{200, 4}, Case{50, 99}}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(c.count);
            pool.run(c.count, c.width, [&](size_t i) { runs[i].fetch_add(1); });
            for (size_t i = 0; i < c.count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << "count " << c.count << " width " << c.width << " task " << i;
        }
    }
}

TEST(WorkerPool, UsesNoMoreThreadsThanTheWidth)
{
    WorkerPool pool(4);
    std::atomic<int> busy = 0, most = 0;
    pool.run(64, 2, [&](size_t) {
        int now = ++busy;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --busy;
    });
    EXPECT_LE(most.load(), 2);
}
