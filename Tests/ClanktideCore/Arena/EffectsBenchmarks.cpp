#include "ClanktideCore/Arena/EffectsWorkload.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using clanktide::effectstest::EffectsWorkload;

// One 1/60 s frame of the busiest effects: two slices, each updating all three layers and
// emitting a burst. Reports the median and the 99th percentile of the frames.
static void EffectsHeavyFrame(benchmark::State& state)
{
    EffectsWorkload workload;
    const std::size_t children = workload.effects->children().size();
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        workload.slice();
        workload.slice();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1e6);
    }
    if (workload.effects->children().size() != children) state.SkipWithError("a node was created");
    if (!workload.isBusiest()) state.SkipWithError("the workload is not the busiest");
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames[frames.size() / 2];
    state.counters["p99_us"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}
BENCHMARK(EffectsHeavyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
