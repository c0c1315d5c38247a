/*
 * Runs scheduled blocks in order of due time without real waiting, setting the clock to each
 * block's own time so that whatever it schedules counts from there.
 */
#pragma once

#include <functional>
#include <map>

namespace clanktide::testing {

// A main queue on a clock the test moves.
struct VirtualClock {
    double now = 0;
    std::multimap<double, std::function<void()>> due;

    void after(double seconds, std::function<void()> block) { due.emplace(now + seconds, std::move(block)); }
    void advance(double seconds)
    {
        const double until = now + seconds;
        // The small margin absorbs rounding when many steps of 0.1 are added up.
        while (!due.empty() && due.begin()->first <= until + 1e-9) {
            auto it = due.begin();
            now = it->first;
            auto block = std::move(it->second);
            // Removed before it runs, since the block may add entries itself.
            due.erase(it);
            block();
        }
        now = until;
    }
};

} // namespace clanktide::testing
