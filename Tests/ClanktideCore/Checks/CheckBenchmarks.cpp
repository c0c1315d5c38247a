/*
 * Times the self-check as a whole, step by step and for building one scene, then the drawing and
 * PNG encoding of the portraits. DoNotOptimize keeps the compiler from dropping results that
 * nothing reads.
 */
#include "ClanktideCore/Checks/BotPortrait.hpp"
#include "ClanktideCore/Checks/SelfCheck.hpp"
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <benchmark/benchmark.h>

using namespace clanktide;

// The whole self-check in process, whatever its result.
static void BM_SelfCheckRun(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SelfCheck::run());
}
BENCHMARK(BM_SelfCheckRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each step alone: its share of the run.
static void BM_SelfCheckStep(benchmark::State& state)
{
    // Picked before the timed loop, so listing the steps is not measured.
    const auto step = SelfCheck::steps()[std::size_t(state.range(0))];
    state.SetLabel(step.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(SelfCheck::run({step}));
}
// Both ends count, so 0 to 10 covers the eleven steps; the range must change with their number.
BENCHMARK(BM_SelfCheckStep)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

// What one scene of the self-check costs to build.
static void BM_SelfCheckScene(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SelfCheckHarness::scene({1280, 800}));
}
BENCHMARK(BM_SelfCheckScene)->Unit(benchmark::kMillisecond);

static void BM_PortraitDraw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BotPortrait::image(state.range(0) == 1));
}
BENCHMARK(BM_PortraitDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_PortraitEncode(benchmark::State& state)
{
    // Drawn once outside the loop, so only the encoding is timed.
    const auto image = BotPortrait::image(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::graphics::encodePng(image));
}
BENCHMARK(BM_PortraitEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
