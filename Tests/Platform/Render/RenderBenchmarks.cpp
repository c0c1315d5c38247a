#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/Private/LabelRaster.hpp"
#include "Platform/Render/Private/ShapeRaster.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"
#include "Support/GuiTestApplication.hpp"

#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::scene;
using geometry::Path;
using geometry::Point;
using graphics::Color;

namespace {

constexpr double pi = std::numbers::pi;

Path star(double outer, double inner, int points, double phase)
{
    std::vector<Point> corners;
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 ? inner : outer, a = phase + i * pi / points;
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Path::polygon(corners);
}

std::shared_ptr<Texture> gradientTexture(int size, Color tint)
{
    graphics::Bitmap b(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double fade = 1 - std::hypot(x - size / 2.0, y - size / 2.0) / size;
            b.at(x, y) = graphics::Pixel::premultiplied(tint.withAlpha(std::clamp(fade * 1.6, 0.0, 1.0)));
        }
    return Texture::fromBitmap(std::move(b));
}

// The stress frame: 1,500 shapes (200 reshaped every frame), 300 sprites, 60 relief
// shaded parts, 4 nested crops and 200 labels over a 1280 × 800 arena.
struct StressScene {
    std::shared_ptr<Scene> scene = Scene::make({1280, 800});
    std::vector<std::shared_ptr<ShapeNode>> changing;
    std::vector<std::shared_ptr<SpriteNode>> sprites;
    std::vector<std::shared_ptr<Uniform>> headings;
    std::vector<std::shared_ptr<LabelNode>> clocks;
    int frame = 0;

    StressScene()
    {
        std::mt19937 random(7);
        auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(random);
        };
        auto anywhere = [&] { return Point{uniform(20, 1260), uniform(20, 780)}; };
        scene->setBackgroundColor(Color::rgb(0.1, 0.11, 0.12));

        // Nested crops in the middle of the arena, holding a share of everything.
        std::shared_ptr<Node> inner = scene;
        for (int level = 0; level < 4; ++level) {
            auto crop = CropNode::make();
            auto mask = ShapeNode::make(Path::circle({640, 400}, 380 - level * 70.0));
            mask->setFillColor(Color::white());
            mask->setStrokeColor(Color::clear());
            crop->setMaskNode(mask);
            inner->addChild(crop);
            inner = crop;
        }
        auto parentFor = [&](int i) { return i % 5 == 0 ? inner : std::shared_ptr<Node>(scene); };

        for (int i = 0; i < 1500; ++i) {
            double size = uniform(6, 16);
            Path path;
            switch (i % 3) {
            case 0:
                path = Path::roundedRect({-size, -size * 0.6, 2 * size, 1.2 * size}, size * 0.25);
                break;
            case 1:
                path = Path::circle({0, 0}, size * 0.8);
                break;
            default:
                path = star(size, size * 0.55, 7, 0);
                break;
            }
            auto shape = ShapeNode::make(path);
            shape->setFillColor(Color::rgb(uniform(0.2, 0.9), uniform(0.2, 0.9), uniform(0.2, 0.9)));
            shape->setStrokeColor(Color::rgb(0.05, 0.05, 0.05, 0.8));
            shape->setLineWidth(1.2);
            shape->setPosition(anywhere());
            shape->setZRotation(uniform(0, 2 * pi));
            parentFor(i)->addChild(shape);
            if (i < 200) changing.push_back(shape);
        }
        std::shared_ptr<Texture> textures[] = {gradientTexture(32, Color::rgb(1, 0.6, 0.2)),
                                               gradientTexture(32, Color::rgb(0.3, 0.7, 1)),
                                               gradientTexture(64, Color::white())};
        for (int i = 0; i < 300; ++i) {
            auto sprite = SpriteNode::make(textures[i % 3]);
            sprite->setSize({28, 28});
            sprite->setPosition(anywhere());
            sprite->setZRotation(uniform(0, 2 * pi));
            sprite->setZPosition(1);
            parentFor(i)->addChild(sprite);
            sprites.push_back(sprite);
        }
        auto steel = gradientTexture(32, Color::rgb(0.55, 0.6, 0.65));
        for (int i = 0; i < 60; ++i) {
            auto part = SpriteNode::make(steel);
            part->setSize({36, 24});
            part->setPosition(anywhere());
            part->setZPosition(2);
            auto relief = clanktide::MetalLighting::shader({36, 24}, 1.6, clanktide::MetalProfile(i % 3));
            part->setShader(relief.shader);
            headings.push_back(relief.heading);
            scene->addChild(part);
        }
        for (int i = 0; i < 200; ++i) {
            auto label = LabelNode::make("HP " + std::to_string(100 - i % 100));
            label->setFontSize(12);
            label->setFontColor(Color::white());
            label->setPosition(anywhere());
            label->setZPosition(3);
            scene->addChild(label);
            if (i < 4) clocks.push_back(label);
        }
    }

    // What one game frame changes: reshaped flames and saws, turning parts, a ticking clock.
    void advance()
    {
        ++frame;
        double phase = frame * 0.05;
        for (size_t i = 0; i < changing.size(); ++i)
            changing[i]->setPath(star(12 + 2 * std::sin(phase + double(i)), 6, 7, phase));
        for (size_t i = 0; i < sprites.size(); i += 3)
            sprites[i]->setZRotation(sprites[i]->zRotation() + 0.02);
        for (auto& h : headings)
            h->setFloat(phase);
        for (auto& c : clocks)
            c->setText(std::to_string(120 - frame % 120));
    }
};

void StressFrame(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    StressScene stress;
    auto& context = gpu::GpuContext::shared();
    // Warm caches and programs as the match's countdown does.
    for (int i = 0; i < 3; ++i) {
        stress.advance();
        renderer.render(*stress.scene, target);
    }
    context.finish();

    std::vector<double> frames;
    double raster = 0, total = 0, submit = 0, build = 0, record = 0, replay = 0, advance = 0, upload = 0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        stress.advance();
        auto advanced = std::chrono::steady_clock::now();
        advance += std::chrono::duration<double>(advanced - began).count();
        renderer.render(*stress.scene, target);
        auto submitted = std::chrono::steady_clock::now();
        // The pixels are done only when the driver says so.
        context.finish();
        auto done = std::chrono::steady_clock::now();
        submit += std::chrono::duration<double>(submitted - began).count();
        double seconds = std::chrono::duration<double>(done - began).count();
        frames.push_back(seconds);
        total += seconds;
        raster += renderer.lastFrame().rasterSeconds;
        build += renderer.lastFrame().buildSeconds;
        record += renderer.lastFrame().recordSeconds;
        replay += renderer.lastFrame().submitSeconds;
        upload += renderer.lastFrame().uploadSeconds;
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["raster_share"] = total > 0 ? raster / total : 0;
    // The frame's own thread: advancing the scene, rasterising, recording and submitting.
    state.counters["submit_share"] = total > 0 ? submit / total : 0;
    state.counters["advance_ms"] = advance / frames.size() * 1000;
    state.counters["build_ms"] = build / frames.size() * 1000;
    state.counters["record_ms"] = record / frames.size() * 1000;
    state.counters["upload_ms"] = upload / frames.size() * 1000;
    state.counters["gl_submit_ms"] = replay / frames.size() * 1000;
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
    state.counters["items"] = renderer.lastFrame().items;
}
BENCHMARK(StressFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

namespace {

// One reshaped flame or saw: what each of the stress frame's 200 changing shapes costs the CPU.
void ShapeRasterStar(benchmark::State& state)
{
    bool stroked = state.range(0);
    auto shape = ShapeNode::make(star(14, 7, 7, 0));
    shape->setFillColor(Color::rgb(0.8, 0.4, 0.1));
    shape->setStrokeColor(stroked ? Color::black() : Color::clear());
    shape->setLineWidth(1.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::rasteriseShape(*shape, 1));
}
BENCHMARK(ShapeRasterStar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A label whose text changes (a clock, a score): what re-rasterising it costs.
void LabelRaster(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    auto label = LabelNode::make("HP 100");
    label->setFontSize(12);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::rasteriseLabel(*label, 1));
}
BENCHMARK(LabelRaster)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Medians of frames timed until the driver is done with them, for the empty-frame benchmarks.
template <class Frame> void timeFrames(benchmark::State& state, Frame&& frame)
{
    auto& context = gpu::GpuContext::shared();
    for (int i = 0; i < 10; ++i)
        frame();
    context.finish();
    std::vector<double> frames;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        frame();
        context.finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10] * 1000;
}

std::shared_ptr<Scene> emptyArena()
{
    auto scene = Scene::make({1280, 800});
    scene->setBackgroundColor(Color::rgb(0.1, 0.11, 0.12));
    return scene;
}

// The floor under every arena frame: a 1280 × 800 window cleared to its scene's background and
// presented, until the driver is done with it; with an alpha channel (as the view host's) and
// opaque.
void EmptyWindowFrame(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    QWindow window;
    gpu::WindowSurface surface({&window}, state.range(0) ? gpu::WindowAlpha::opaque : gpu::WindowAlpha::kept);
    window.resize(1280, 800);
    window.show();
    if (!test_support::waitUntilExposed(window)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    render::Renderer renderer;
    auto scene = emptyArena();
    timeFrames(state, [&] { renderer.present(scene.get(), surface); });
}
BENCHMARK(EmptyWindowFrame)
    ->ArgName("opaque")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The same frame into an offscreen target: what clearing costs without presenting.
void EmptyTargetFrame(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto scene = emptyArena();
    timeFrames(state, [&] { renderer.render(*scene, target); });
}
BENCHMARK(EmptyTargetFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
