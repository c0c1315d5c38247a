/*
 * Times the arena backdrop on the GPU: whole frames with its drawing cached or not, a layout at
 * new and at known sizes, and the floor bake alone. A single full-frame sprite and an empty frame
 * serve as yardsticks. Each benchmark sets up the GUI environment first, then reports its own
 * measured time by SetIterationTime, so preparation inside the loop is not counted. Frame times
 * end after GpuContext finish, which makes them include the GPU's work and not just its
 * submission.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Support/GuiTestApplication.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::gpu::GpuContext;
using platform::gpu::RenderTarget;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The environment is created on the first call and never deleted, so it lasts as long as the
// process. SetUp runs on every call.
void ensureGui()
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
}

// Takes its samples by value, so sorting leaves the caller's list in frame order. For an even
// count it returns the upper of the two middle values (index 200 of 400), and for no samples 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median of an empty frame (clear and finish) at 1280 × 800, the floor every frame stands on.
double emptyFrameMedian(Renderer& renderer, RenderTarget& target)
{
    auto empty = Scene::make({1280, 800});
    std::vector<double> frames;
    for (int i = 0; i < 200; ++i) {
        auto began = Clock::now();
        renderer.render(*empty, target);
        GpuContext::shared().finish();
        frames.push_back(seconds(began, Clock::now()));
    }
    return median(frames);
}

// The backdrop alone, laid out for 1280 × 800, its lights animating as in a match: a countdown
// tick every 60 frames, a big hit every 45 and a knockout once.
void BackdropFrame(benchmark::State& state)
{
    ensureGui();
    const bool cached = state.range(0);
    Renderer renderer;
    RenderTarget target(1280, 800);
    auto scene = Scene::make({1280, 800});
    scene->setBackgroundColor(Color::black());
    auto backdrop = ArenaBackdrop::install(*scene);
    backdrop->setDrawingCached(cached);
    double empty = emptyFrameMedian(renderer, target);
    // Three frames are drawn and finished before the clock starts, so the first bake and other
    // first-use costs stay out of the samples.
    for (int i = 0; i < 3; ++i)
        renderer.render(*scene, target);
    GpuContext::shared().finish();

    std::vector<double> frames, lights, cpu, builds, checks;
    // Sums the bakes of the timed frames. As the cache was filled in the warm-up, any count with
    // caching on comes from the animation.
    int frame = 0, bakes = 0;
    const Point hits[] = {{20, 400}, {640, 20}, {1260, 300}, {900, 780}};
    for (auto _ : state) {
        auto began = Clock::now();
        backdrop->advanceLighting(1.0 / 60, false);
        // Frame 0 gets both a tick and a big hit. The hits then walk through the four points, so
        // frame 45 strikes (640, 20) and frame 180 is back at the first.
        if (frame % 60 == 0) backdrop->react(StadiumReaction::countdownTick, {}, StadiumTeam::neutral);
        if (frame % 45 == 0)
            backdrop->react(StadiumReaction::bigHit, hits[(frame / 45) % 4], StadiumTeam::player);
        if (frame == 250) backdrop->react(StadiumReaction::knockout, {640, 400}, StadiumTeam::opponent);
        if (frame == 300) backdrop->setMatchIdle(false);
        // Splits the frame: up to here it is the lighting update and reactions, after it the
        // drawing.
        auto lit = Clock::now();
        renderer.render(*scene, target);
        auto submitted = Clock::now();
        GpuContext::shared().finish();
        auto done = Clock::now();
        const auto& stats = renderer.lastFrame();
        bakes += stats.cacheBakes;
        lights.push_back(seconds(began, lit));
        // The frame's own thread before GL: the tree flattened, the cache checked, quads recorded.
        cpu.push_back(stats.buildSeconds + stats.recordSeconds);
        builds.push_back(stats.buildSeconds);
        checks.push_back(stats.cacheSeconds);
        frames.push_back(seconds(began, done));
        state.SetIterationTime(seconds(began, done));
        (void)submitted;
        ++frame;
    }
    state.counters["median_ms"] = median(frames) * 1000;
    state.counters["empty_ms"] = empty * 1000;
    // A difference of two medians, not a median of differences, so noise can push it slightly
    // below zero for cheap frames.
    state.counters["backdrop_ms"] = (median(frames) - empty) * 1000;
    state.counters["bakes"] = bakes;
    state.counters["lights_refresh_ms"] = median(lights) * 1000;
    state.counters["build_record_ms"] = median(cpu) * 1000;
    state.counters["build_ms"] = median(builds) * 1000;
    state.counters["cache_check_ms"] = median(checks) * 1000;
    // Read from the last frame only, unlike the medians above.
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
}
// The fixed 400 iterations let the run reach the knockout at frame 250 and the idle change at 300;
// fewer would leave them out.
BENCHMARK(BackdropFrame)
    ->ArgName("cached")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

// For scale on a busy machine: one full-frame textured sprite, the least a cached backdrop costs.
void FullFrameSprite(benchmark::State& state)
{
    ensureGui();
    Renderer renderer;
    RenderTarget target(1280, 800);
    auto scene = Scene::make({1280, 800});
    platform::graphics::Bitmap pixels(1280, 800);
    pixels.fill({40, 44, 50, 255});
    auto sprite = std::make_shared<platform::scene::SpriteNode>(platform::scene::Texture::fromBitmap(pixels));
    // With the anchor in the corner and the default position, the 1280 × 800 sprite fills the
    // frame exactly.
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    double empty = emptyFrameMedian(renderer, target);
    std::vector<double> frames;
    for (auto _ : state) {
        auto began = Clock::now();
        renderer.render(*scene, target);
        GpuContext::shared().finish();
        frames.push_back(seconds(began, Clock::now()));
        state.SetIterationTime(frames.back());
    }
    state.counters["median_ms"] = median(frames) * 1000;
    state.counters["over_empty_ms"] = (median(frames) - empty) * 1000;
}
BENCHMARK(FullFrameSprite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// A layout at a new size (nodes, floor bake, lens, shadows) and its first frame; then at a size
// already in the floor cache.
void BackdropLayout(benchmark::State& state)
{
    ensureGui();
    Renderer renderer;
    RenderTarget target(1280, 800);
    auto scene = Scene::make({1280, 800});
    auto backdrop = ArenaBackdrop::install(*scene);
    // Draws one frame before timing, so the first sample does not also pay for first use of the
    // renderer.
    renderer.render(*scene, target);
    GpuContext::shared().finish();
    std::vector<double> fresh, known, frames;
    double width = 1100;
    for (auto _ : state) {
        // A size never seen: the floor is baked again.
        width += 1;
        // Widths run from 1101 to 1108 over the eight iterations and never repeat, so no earlier
        // iteration can have left a floor for this size.
        auto began = Clock::now();
        backdrop->layout({width, 760});
        auto laid = Clock::now();
        renderer.render(*scene, target);
        GpuContext::shared().finish();
        auto drawn = Clock::now();
        fresh.push_back(seconds(began, drawn));
        frames.push_back(seconds(laid, drawn));
        state.SetIterationTime(seconds(began, drawn));
        // Back and forth between two sizes: both floors are cached.
        backdrop->layout({1280, 800});
        // The return to 1280 × 800 just above is not timed. The clock restarts for the layout at
        // this iteration's width, whose floor was baked moments ago; the result goes into its own
        // counter and not into the reported time.
        began = Clock::now();
        backdrop->layout({width, 760});
        known.push_back(seconds(began, Clock::now()));
    }
    state.counters["new_size_ms"] = median(fresh) * 1000;
    state.counters["first_frame_ms"] = median(frames) * 1000;
    state.counters["cached_floor_layout_ms"] = median(known) * 1000;
}
BENCHMARK(BackdropLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The floor bake of the reference playfield alone.
void FloorBake(benchmark::State& state)
{
    ensureGui();
    double width = 1088;
    for (auto _ : state) {
        // Emptied before the clock starts. Without it, every iteration after the first would time
        // a cache lookup, since the size stays the same.
        ArenaFloor::forgetCachedFloors();
        auto began = Clock::now();
        // DoNotOptimize keeps the compiler from dropping the otherwise unused texture.
        benchmark::DoNotOptimize(ArenaFloor::floorTexture({width, 688}));
        state.SetIterationTime(seconds(began, Clock::now()));
    }
}
BENCHMARK(FloorBake)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
