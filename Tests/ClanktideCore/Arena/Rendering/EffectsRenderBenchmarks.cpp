/*
 * Measures what a full arena frame costs with and without effects, by timing the work itself and
 * handing the seconds to the benchmark library. Each run builds its own scene, warms it up, and
 * then steps, renders and waits in every iteration.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/EffectsWorkload.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Support/GuiTestApplication.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace clanktide;
namespace gpu = platform::gpu;
namespace render = platform::render;

namespace {

// The arena at 1280 × 800 over its cached backdrop, with (argument 1) or without the busiest
// effects of a match: each frame two slices of effects, then one render, waited for.
void EffectsDrawFrame(benchmark::State& state)
{
    // The environment is created once and kept for the whole process, while SetUp runs on each
    // entry to this function.
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto scene = platform::scene::Scene::make({1280, 800});
    ArenaBackdrop::install(*scene);
    effectstest::EffectsWorkload workload;
    const bool withEffects = state.range(0) == 1;
    // The workload is stepped in both variants, so their difference comes from having the effects
    // in the scene.
    if (withEffects) {
        scene->addChild(workload.effects);
        scene->addChild(workload.flames);
        for (const auto& saw : workload.saws)
            scene->addChild(saw);
    }
    auto& context = gpu::GpuContext::shared();
    for (int i = 0; i < 3; ++i) {
        workload.slice();
        renderer.render(*scene, target);
    }
    // Waits for the warm-up frames, so their work does not spill into the first measurement.
    context.finish();

    std::vector<double> frames;
    double shapes = 0, raster = 0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        workload.slice();
        workload.slice();
        renderer.render(*scene, target);
        context.finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        frames.push_back(seconds);
        shapes += renderer.lastFrame().shapesRasterised;
        raster += renderer.lastFrame().rasterSeconds;
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    // With 200 frames this is element 100 of the sorted times, the upper of the two middle ones.
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["shapes_rasterised"] = shapes / double(frames.size());
    state.counters["raster_ms"] = raster / double(frames.size()) * 1000;
    // Taken from the last frame alone, unlike the two averages above.
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
}
BENCHMARK(EffectsDrawFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
