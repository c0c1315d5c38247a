#include "ClanktideCore/Arena/FurnitureStage.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Support/GuiTestApplication.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace platform;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A 1280 × 800 frame of the arena's furniture in motion (hammers through their cycle, saw spinning,
// screws running) against the same frame without it, on the bare floor or over the backdrop, drawn
// alternately by one renderer so both see the same machine; the difference is what the furniture
// costs. With the hammers still, only what the screws and the saw re-rasterise is left.
void FurnitureFrame(benchmark::State& state)
{
    const bool still = state.range(0) != 0;
    const bool overBackdrop = state.range(1) != 0;
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto& context = gpu::GpuContext::shared();
    arena_test::FurnitureStage stage({1280, 800}, overBackdrop);
    auto floor = scene::Scene::make({1280, 800});
    floor->setBackgroundColor(stage.scene->backgroundColor());
    std::shared_ptr<clanktide::ArenaBackdrop> backdrop;
    if (overBackdrop) backdrop = clanktide::ArenaBackdrop::install(*floor);

    double time = 0;
    auto draw = [&](const scene::Scene& s) {
        auto began = std::chrono::steady_clock::now();
        renderer.render(s, target);
        context.finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    for (int i = 0; i < 5; ++i) {
        stage.pose(0.4, time);
        draw(*stage.scene);
        draw(*floor);
    }

    std::vector<double> furniture, bare;
    double shapes = 0, labels = 0, calls = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        stage.pose(still ? 0.4 : time, time);
        if (overBackdrop) {
            stage.backdrop->advanceLighting(1.0 / 60, false);
            backdrop->advanceLighting(1.0 / 60, false);
        }
        const double seconds = draw(*stage.scene);
        shapes += renderer.lastFrame().shapesRasterised;
        labels += renderer.lastFrame().labelsRasterised;
        calls += renderer.lastFrame().drawCalls;
        furniture.push_back(seconds);
        bare.push_back(draw(*floor));
        state.SetIterationTime(seconds);
    }
    const double frames = double(furniture.size());
    state.counters["furniture_ms"] = median(furniture) * 1000;
    state.counters["without_ms"] = median(bare) * 1000;
    state.counters["cost_ms"] = (median(furniture) - median(bare)) * 1000;
    state.counters["shapes_rasterised"] = shapes / frames;
    state.counters["labels_rasterised"] = labels / frames;
    state.counters["draw_calls"] = calls / frames;
}
BENCHMARK(FurnitureFrame)
    ->ArgNames({"hammersStill", "overBackdrop"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);
BENCHMARK(FurnitureFrame)
    ->ArgNames({"hammersStill", "overBackdrop"})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace
