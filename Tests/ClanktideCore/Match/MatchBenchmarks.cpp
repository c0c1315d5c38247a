/*
 * Measures whole fights, the building of a headless scene and the warm-up during the countdown.
 * The fight benchmark drives one frame per slice and hangs an observer on the match, which is told
 * as each step begins. Differences between those moments give the time per step, and clock
 * readings around each frame give the slice times. Results go out as counters, with the step
 * shares printed as a table.
 */
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"
#include "SliceStatistics.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace clanktide;

namespace {

using testing::Clock;
using testing::quantile;
using testing::seconds;

// 120 s of fight in frames of 1/120 s (one slice each); a knockout is rematched at once without
// countdown until the fight time is used up. Times every slice and, through the trace, each step.
void fullMatch(benchmark::State& state, bool chase)
{
    constexpr int fightSlices = 14400;
    std::vector<double> sliceTimes;
    std::array<double, fightStepCount> stepSeconds{};
    double whole = 0;
    for (auto _ : state) {
        HeadlessMatch::Options options;
        options.countdown = false;
        HeadlessMatch run(options);
        ChasePilot pilot(3);
        Clock::time_point stepStart;
        std::optional<FightStep> current;
        int slices = 0;
        // Called at the start of a step, it books the time since the last call on the step before
        // and then opens the new one. Seeing knockoutCheck counts as one slice, which is what ends
        // the fight loop.
        std::function<void(FightStep)> observer = [&](FightStep step) {
            Clock::time_point now = Clock::now();
            if (current) stepSeconds[std::size_t(*current)] += seconds(now - stepStart);
            if (step == FightStep::knockoutCheck) ++slices;
            current = step;
            stepStart = now;
        };
        // The match holds a plain pointer to this local, which is destroyed before the match is.
        // It therefore has to be cleared once the loop is done.
        run.match().stepObserver = &observer;
        // Slice times start over in each iteration, so the quantiles describe the last one. The
        // step times keep adding up, which does no harm to shares.
        sliceTimes.clear();
        sliceTimes.reserve(fightSlices);
        Clock::time_point began = Clock::now();
        while (slices < fightSlices) {
            // The rematch and the pilot's input come before the frame's clock starts. They count
            // towards the whole run but not towards a slice.
            if (run.match().state.match.matchOver) run.scene().resetSim(false);
            if (chase) pilot.fly(run);
            Clock::time_point frameStart = Clock::now();
            // Without this, the first step of the new frame would charge the time between frames
            // to the last step of the old one.
            current.reset();
            run.frame(1.0 / 120);
            Clock::time_point frameEnd = Clock::now();
            // No further step closes the last one, so it is closed at the end of the frame and
            // takes in whatever runs after the slice.
            if (current) stepSeconds[std::size_t(*current)] += seconds(frameEnd - stepStart);
            sliceTimes.push_back(seconds(frameEnd - frameStart));
        }
        whole = seconds(Clock::now() - began);
        run.match().stepObserver = nullptr;
    }
    state.counters["whole_run_s"] = whole;
    state.counters["median_slice_us"] = quantile(sliceTimes, 0.5) * 1e6;
    state.counters["p99_slice_us"] = quantile(sliceTimes, 0.99) * 1e6;
    // The quantile at 1.0 is the largest sample.
    state.counters["worst_slice_us"] = quantile(sliceTimes, 1.0) * 1e6;
    double total = 0;
    for (double s : stepSeconds)
        total += s;
    std::printf("%s fight: step shares of the traced time (camera includes the frame after the slice: "
                "digits, HUD record, lights, physics hooks)\n",
                chase ? "chase" : "quiet");
    // Steps without recorded time are left out. If nothing was traced, no row is printed and the
    // division by a zero total is never reached.
    for (std::size_t i = 0; i < fightStepCount; ++i)
        if (stepSeconds[i] > 0)
            std::printf("  %-24s %5.1f %%\n", std::string(fightStepName(FightStep(i))).c_str(),
                        100 * stepSeconds[i] / total);
}

void BM_FullMatchChase(benchmark::State& state) { fullMatch(state, true); }
void BM_FullMatchQuiet(benchmark::State& state) { fullMatch(state, false); }

// The scene is also destroyed inside the loop, so the figure covers construction and teardown
// together.
void BM_HeadlessSceneConstruction(benchmark::State& state)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    for (auto _ : state) {
        HeadlessMatch run(options);
        benchmark::DoNotOptimize(run.scene().mechanicsRoundID());
    }
}

void BM_WarmUp(benchmark::State& state)
{
    double worst = 0;
    double total = 0;
    for (auto _ : state) {
        // The default options keep the countdown, during which the warm-up jobs run. Each
        // iteration needs a new match because the work is done once per scene.
        HeadlessMatch run;
        for (int i = 0; i < 200 && run.scene().lifecycle().phase == HUDMatchPhase::countdown; ++i)
            run.frame(1.0 / 60);
        // Both values are overwritten in each iteration, so the counters report the last warm-up
        // and not an average.
        worst = run.scene().prewarming().worstJobSeconds;
        total = run.scene().prewarming().cpuSeconds;
    }
    state.counters["worst_job_ms"] = worst * 1e3;
    state.counters["all_jobs_ms"] = total * 1e3;
}

} // namespace

// An iteration is a full 120 s fight, so the count is fixed at 3 and not left to the library to
// choose.
BENCHMARK(BM_FullMatchChase)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMatchQuiet)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessSceneConstruction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmUp)->Iterations(3)->Unit(benchmark::kMillisecond);
