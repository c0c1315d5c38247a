#include "ClanktideCore/Machines/ModelRig.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Storage/Resources.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QGuiApplication>

// One rig render per quality at the arena's and the garage's sizes, smoothed by supersampling (the
// pass's choice) and by the driver's multisampling side by side: median and 90th percentile with the
// GPU's work waited for, split into shadow pass, main pass and resolve. Then the game's whole path
// (a pose that renders, then a 2-D frame that shows the sprite), a pose that does not render, and
// the costs paid once: a model's load and the environment's filtering.

using namespace clanktide;
using platform::render::Renderer3D;
using platform::render::RenderSettings3D;
using platform::render::Smoothing3D;

namespace {

void ensureApplication()
{
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "clanktide-bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The compass rig from the generator's full output at a quality; none (the run skipped) without it.
std::shared_ptr<ModelRig> compassAt(benchmark::State& state, GraphicsQuality quality, double units)
{
    ensureApplication();
    RigServices services = RigServices::standard(CLANKTIDE_RIG_WORKSHOP);
    services.quality = [quality] { return quality; };
    ModelRig::setServices(services);
    auto rig = ModelRig::make(BotKind::compass, units);
    if (!rig) state.SkipWithError("no rig");
    return rig;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    auto at = values.begin() + std::ptrdiff_t(fraction * double(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Each iteration is one render waited for once at its end (the time a frame pays); the split comes
// from a second run that waits after each part, which adds the waits' own cost to the parts.
void renderAt(benchmark::State& state, GraphicsQuality quality, double units, Smoothing3D smoothing)
{
    auto rig = compassAt(state, quality, units);
    if (!rig) return;
    rig->pose(0.3, 0, 0, 0, 0, true);
    RenderSettings3D settings = ModelRig::settingsFor(quality, units);
    settings.smoothing = smoothing;
    Renderer3D& renderer = Renderer3D::shared();
    double heading = 0;
    auto turn = [&] {
        heading += 0.01;
        rig->model()->euler.y = float(heading);
    };
    std::vector<double> totals;
    for (auto _ : state) {
        turn();
        auto start = std::chrono::steady_clock::now();
        renderer.renderOnly(rig->scene(), settings);
        platform::gpu::GpuContext::shared().finish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        totals.push_back(seconds * 1e3);
    }
    std::vector<double> shadow, main, resolve;
    for (int i = 0; i < 60; ++i) {
        turn();
        renderer.renderOnly(rig->scene(), settings, true);
        shadow.push_back(renderer.lastStats().shadowMs);
        main.push_back(renderer.lastStats().mainMs);
        resolve.push_back(renderer.lastStats().resolveMs);
    }
    state.counters["median_ms"] = percentile(totals, 0.5);
    state.counters["p90_ms"] = percentile(totals, 0.9);
    state.counters["p10_ms"] = percentile(totals, 0.1);
    state.counters["shadow_ms"] = percentile(shadow, 0.5);
    state.counters["main_ms"] = percentile(main, 0.5);
    state.counters["resolve_ms"] = percentile(resolve, 0.5);
    state.counters["samples"] = renderer.lastStats().samples;
    state.counters["triangles"] = double(renderer.lastStats().triangles);
    state.counters["size"] = settings.pixelSize;
    ModelRig::setServices(std::nullopt);
}

// What the game pays per rendered pose: the rig's render handed to its sprite, and a 2-D frame of
// the sprite and its shadow on an offscreen target, each with the GPU's work waited for.
void poseAndDraw(benchmark::State& state, GraphicsQuality quality, double units)
{
    auto rig = compassAt(state, quality, units);
    if (!rig) return;
    const double side = 200 * units;
    auto scene = platform::scene::Scene::make({side, side});
    rig->setPosition({side / 2, side / 2});
    scene->addChild(rig);
    platform::render::Renderer renderer;
    platform::gpu::RenderTarget target{int(side), int(side)};
    double heading = 0;
    double poseMs = 0, frameMs = 0;
    for (auto _ : state) {
        heading += 0.01;
        auto t0 = std::chrono::steady_clock::now();
        rig->pose(heading, 0, 0, 0, 0, true);
        platform::gpu::GpuContext::shared().finish();
        auto t1 = std::chrono::steady_clock::now();
        renderer.render(*scene, target);
        platform::gpu::GpuContext::shared().finish();
        auto t2 = std::chrono::steady_clock::now();
        poseMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frameMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["pose_ms"] = poseMs / double(state.iterations());
    state.counters["frame_ms"] = frameMs / double(state.iterations());
    state.counters["size"] = ModelRig::settingsFor(quality, units).pixelSize;
    ModelRig::setServices(std::nullopt);
}

void PoseWithoutRender(benchmark::State& state)
{
    ensureApplication();
    RigServices services = RigServices::standard(CLANKTIDE_RIG_WORKSHOP);
    ModelRig::setServices(services);
    auto rig = ModelRig::make(BotKind::sawbridge, 1.5);
    if (!rig) {
        state.SkipWithError("no rig");
        return;
    }
    rig->pose(0, 0, 0, 0, 0, true);
    for (auto _ : state)
        rig->pose(0, 0, 0, 0, 0, false); // same key: posed, not rendered
    ModelRig::setServices(std::nullopt);
}

void TemplateLoad(benchmark::State& state)
{
    const auto path = std::filesystem::path(CLANKTIDE_RIG_WORKSHOP) / "Rigs/kilnjaw.glb";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::render::GltfLoader::load(path.string()));
}

void EnvironmentFilter(benchmark::State& state)
{
    const auto path = std::filesystem::path(CLANKTIDE_RIG_WORKSHOP) / "gantry.hdr";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::render::EnvironmentMap::load(path.string()));
}

// What the first rigs of a process cost on top of the 2-D renderer's context, as the game's start
// pays it: the environment and a template loaded, then the first render (the pass's programs built,
// its buffers and targets made), then a second machine's load and first render. Must run first.
void FirstRigsOfTheProcess(benchmark::State& state)
{
    ensureApplication();
    platform::gpu::GpuContext::shared().finish();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        ModelRig::setServices(RigServices::standard(CLANKTIDE_RIG_WORKSHOP));
        const auto began = Clock::now();
        auto first = ModelRig::make(BotKind::kilnjaw, 1.5);
        const auto made = Clock::now();
        if (!first) {
            state.SkipWithError("no rig");
            return;
        }
        first->pose(0, 0, 0, 0, 0, true);
        platform::gpu::GpuContext::shared().finish();
        const auto rendered = Clock::now();
        auto second = ModelRig::make(BotKind::slagbar, 1.5);
        second->pose(0, 0, 0, 0, 0, true);
        platform::gpu::GpuContext::shared().finish();
        const auto done = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - began).count());
        state.counters["load_ms"] = ms(began, made);
        state.counters["first_render_ms"] = ms(made, rendered);
        state.counters["second_machine_ms"] = ms(rendered, done);
    }
}

} // namespace

BENCHMARK(FirstRigsOfTheProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Performance has one sample, so only one form; the others are measured in both.
const bool rendersRegistered = [] {
    struct Case {
        const char* name;
        GraphicsQuality quality;
        double units;
    };
    const Case cases[] = {{"arena_performance", GraphicsQuality::performance, 1.5},
                          {"arena_balanced", GraphicsQuality::balanced, 1.5},
                          {"arena_high", GraphicsQuality::high, 1.5},
                          {"garage_performance", GraphicsQuality::performance, 3},
                          {"garage_balanced", GraphicsQuality::balanced, 3},
                          {"garage_high", GraphicsQuality::high, 3}};
    for (const Case& c : cases)
        for (auto [form, smoothing] : {std::pair{"_supersampled", Smoothing3D::supersample},
                                       std::pair{"_multisampled", Smoothing3D::multisample}}) {
            const bool single = c.quality == GraphicsQuality::performance;
            if (single && smoothing == Smoothing3D::multisample) continue;
            const std::string name = std::string("renderAt/") + c.name + (single ? "" : form);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [c, smoothing](benchmark::State& state) { renderAt(state, c.quality, c.units, smoothing); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
        }
    return true;
}();

BENCHMARK_CAPTURE(poseAndDraw, arena_performance, GraphicsQuality::performance, 1.5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(poseAndDraw, arena_balanced, GraphicsQuality::balanced, 1.5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(poseAndDraw, arena_high, GraphicsQuality::high, 1.5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(poseAndDraw, garage_high, GraphicsQuality::high, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(PoseWithoutRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(TemplateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(EnvironmentFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
