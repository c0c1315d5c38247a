/*
 * Measures what the shell's view tree costs per frame and per event: a changing overlay, one
 * full-window layer, a scene in a window against the same scene on a bare surface, mouse dispatch,
 * and a resized tree. Each benchmark makes sure the application exists, builds its views and then
 * runs its loop. Those that draw wait until their window is exposed before the loop starts. The
 * drawing benchmarks run a fixed number of frames, collect one sample per frame and report the
 * median as a counter, so a few slow frames barely move it.
 */
#include "Platform/Gpu/WindowSurface.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/ScrollView.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::shell {
namespace {

using geometry::Rect;
using graphics::Color;

void ensureApplication()
{
    // Called at the top of each benchmark, since a filter may run any one of them alone. After the
    // first call it does nothing.
    if (Application::shared()) return;
    // Static, because Qt keeps referring to argc and argv while the application lives.
    static int argc = 1;
    static char name[] = "clanktide-shell-bench";
    static char* argv[] = {name, nullptr};
    Application::create(argc, argv, "clanktide-bench");
}

void waitExposed(Window& window)
{
    QElapsedTimer timer;
    timer.start();
    // Turns the loop in slices of up to 10 ms and gives up after 3 seconds; the caller goes on
    // either way.
    while (!window.native().isExposed() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Takes the vector by value because it sorts it. For an even count it gives the upper of the two
// middle values: {1, 2, 3, 4} gives 3, and 120 samples give the 61st smallest. No samples give 0.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::shared_ptr<scene::Scene> busyScene()
{
    auto scene = scene::Scene::make({1280, 800});
    scene->setBackgroundColor(Color::clear());
    for (int i = 0; i < 40; ++i) {
        auto sprite =
            std::make_shared<scene::SpriteNode>(Color::rgb(0.2 + i * 0.01, 0.4, 0.8), geometry::Size{40, 40});
        // Ten columns and four rows: the last sprite, i = 39, is at (1120, 550), still inside the
        // 1280 × 800 scene.
        sprite->setPosition({40.0 + (i % 10) * 120, 100.0 + (i / 10) * 150});
        scene->addChild(sprite);
    }
    return scene;
}

// A HUD-like overlay: three plates with ten labels each in a full-window flipped view, over a
// transparent running scene. Each frame one label's text and one plate's colour change.
void BM_HudOverlayFrame(benchmark::State& state)
{
    ensureApplication();
    Window window({0, 0, 1280, 800}, borderlessWindow);
    window.setOpaque(false);
    window.setBackgroundColor(Color::clear());
    // Must be on before the loop, which reads gpuMilliseconds for each frame.
    window.setMeasuresGpuTime(true);
    auto sceneView = std::make_shared<SceneView>(Rect(0, 0, 1280, 800));
    sceneView->setAllowsTransparency(true);
    sceneView->presentScene(busyScene());
    // Paused, so what changes from frame to frame comes from the labels and plates below.
    sceneView->setPaused(true);
    window.contentView()->addSubview(sceneView);
    auto hud = std::make_shared<View>(Rect(0, 0, 1280, 800));
    hud->setFlipped(true);
    window.contentView()->addSubview(hud);
    std::vector<std::shared_ptr<View>> plates;
    std::vector<std::shared_ptr<Label>> labels;
    Rect plateFrames[] = {{20, 20, 300, 220}, {960, 20, 300, 220}, {490, 680, 300, 100}};
    for (Rect f : plateFrames) {
        auto plate = std::make_shared<View>(f);
        plate->setFlipped(true);
        plate->setBackgroundColor(Color::rgb8(20, 24, 32, 0.8));
        plate->setCornerRadius(10);
        for (int i = 0; i < 10; ++i) {
            // Ten labels share the plate's height less 16: in a 220 high plate they start 20.4
            // apart, the last at 191.6.
            auto l = std::make_shared<Label>("HP 100 · STEEL",
                                             Rect(10, 8 + i * (f.height() - 16) / 10, f.width() - 20, 18));
            l->setTextColor(Color::white());
            l->setFont(graphics::Font::system(12, graphics::FontWeight::semibold));
            plate->addSubview(l);
            labels.push_back(l);
        }
        hud->addSubview(plate);
        plates.push_back(plate);
    }
    window.orderFront();
    waitExposed(window);
    // The first frame has everything to draw, so it is taken before the timed loop.
    window.display();
    std::vector<double> cpu, overlayCpu, gpu, layers;
    int views = 0;
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        // The label and the plate rotate separately. Frame 31 sets label 1, which is in plate 0,
        // to "HP 31 · STEEL", and gives plate 1 a red of 21. The values differ from those the same
        // label and plate had before, so there is a real change to draw in each frame.
        labels[size_t(frame % long(labels.size()))]->setText("HP " + std::to_string(frame % 100) +
                                                             " · STEEL");
        plates[size_t(frame % 3)]->setBackgroundColor(Color::rgb8(20 + int(frame % 30), 24, 32, 0.8));
        window.display();
        // Describes the frame just displayed, so it is read right after display().
        const auto& stats = window.lastFrameStats();
        cpu.push_back(stats.cpuMilliseconds);
        // Takes the scene's share out, leaving the cost of the views over it.
        overlayCpu.push_back(stats.cpuMilliseconds - stats.sceneCpuMilliseconds);
        gpu.push_back(stats.gpuMilliseconds);
        layers.push_back(stats.layerMilliseconds);
        // Overwritten in each frame; the counter shows the last one.
        views = stats.viewsDrawn;
    }
    state.counters["cpu_ms_median"] = median(cpu);
    state.counters["overlay_cpu_ms_median"] = median(overlayCpu);
    state.counters["layer_ms_median"] = median(layers);
    state.counters["gl_ms_median"] = median(gpu);
    state.counters["views_drawn"] = views;
}
BENCHMARK(BM_HudOverlayFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

// The same overlay drawn the naive way: one full-window layer quad over the scene.
void BM_HudOverlayAsOneFullWindowLayer(benchmark::State& state)
{
    ensureApplication();
    Window window({0, 0, 1280, 800}, borderlessWindow);
    window.setOpaque(false);
    window.setBackgroundColor(Color::clear());
    window.setMeasuresGpuTime(true);
    auto sceneView = std::make_shared<SceneView>(Rect(0, 0, 1280, 800));
    sceneView->presentScene(busyScene());
    sceneView->setPaused(true);
    window.contentView()->addSubview(sceneView);
    auto full = std::make_shared<View>(Rect(0, 0, 1280, 800));
    // Barely visible at 5% opacity, yet it still has to be blended over the whole window.
    full->setBackgroundColor(Color::rgb8(20, 24, 32, 0.05));
    window.contentView()->addSubview(full);
    window.orderFront();
    waitExposed(window);
    window.display();
    std::vector<double> gpu;
    // Nothing is changed between frames, so no view content adds to the GPU time collected here.
    for (auto _ : state) {
        window.display();
        gpu.push_back(window.lastFrameStats().gpuMilliseconds);
    }
    state.counters["gl_ms_median"] = median(gpu);
}
BENCHMARK(BM_HudOverlayAsOneFullWindowLayer)->Unit(benchmark::kMillisecond)->Iterations(120);

// A running scene view in a window, against the same scene presented on a bare window surface:
// the difference is the view tree's share of a frame.
void BM_SceneViewInWindow(benchmark::State& state)
{
    ensureApplication();
    Window window({0, 0, 1280, 800}, borderlessWindow);
    auto sceneView = std::make_shared<SceneView>(Rect(0, 0, 1280, 800));
    sceneView->presentScene(busyScene());
    window.contentView()->addSubview(sceneView);
    window.orderFront();
    waitExposed(window);
    window.display();
    std::vector<double> cpu;
    for (auto _ : state) {
        // Marks the scene view before each display, so the frame has the scene to draw again.
        sceneView->setNeedsDisplay();
        window.display();
        cpu.push_back(window.lastFrameStats().cpuMilliseconds);
    }
    state.counters["cpu_ms_median"] = median(cpu);
}
BENCHMARK(BM_SceneViewInWindow)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_SceneOnBareSurface(benchmark::State& state)
{
    ensureApplication();
    QWindow bare;
    // Declared after the window it draws to, so it is destroyed before it.
    gpu::WindowSurface surface({&bare});
    bare.resize(1280, 800);
    bare.show();
    QElapsedTimer timer;
    timer.start();
    // The same wait as waitExposed, written out because that function takes a shell Window and
    // this is a plain QWindow.
    while (!bare.isExposed() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    render::Renderer renderer;
    auto scene = busyScene();
    std::vector<double> cpu;
    for (auto _ : state) {
        // Times present() from outside, as there are no window statistics here; nanoseconds
        // divided by 1e6 give milliseconds.
        QElapsedTimer frame;
        frame.start();
        renderer.present(scene.get(), surface);
        cpu.push_back(frame.nsecsElapsed() / 1e6);
    }
    state.counters["cpu_ms_median"] = median(cpu);
}
BENCHMARK(BM_SceneOnBareSurface)->Unit(benchmark::kMillisecond)->Iterations(120);

// Hit test and dispatch of one mouse move through a tree of 1,000 views.
void BM_MouseMoveThroughThousandViews(benchmark::State& state)
{
    ensureApplication();
    Window window({0, 0, 1280, 800}, borderlessWindow);
    window.setAcceptsMouseMovedEvents(true);
    auto root = window.contentView();
    int made = 0;
    // A full group is itself, 7 rows and 7 × 6 cells: 50 views. Twenty groups make exactly 1,000,
    // laid out 5 across and 4 down over the whole window.
    for (int g = 0; g < 20 && made < 1000; ++g) {
        auto group = std::make_shared<View>(Rect((g % 5) * 256, (g / 5) * 200, 256, 200));
        // Alternate groups are flipped, so the hit test has to convert points between both
        // orientations.
        group->setFlipped(g % 2 == 0);
        root->addSubview(group);
        ++made;
        for (int r = 0; r < 7 && made < 1000; ++r) {
            auto row = std::make_shared<View>(Rect(0, r * 28, 256, 28));
            group->addSubview(row);
            ++made;
            for (int c = 0; c < 6 && made < 1000; ++c) {
                auto cell = std::make_shared<View>(Rect(c * 42, 2, 40, 24));
                // One cell in six follows hover, so moving across the tree also enters and leaves
                // such cells.
                cell->setTracksHover(c == 0);
                row->addSubview(cell);
                ++made;
            }
        }
    }
    Event move;
    // The type is set on the event and on its mouse part.
    move.type = EventType::mouseMoved;
    move.mouse.type = EventType::mouseMoved;
    double x = 0;
    for (auto _ : state) {
        // Steps of 7 up to 1274, then back to 0, which stays inside the 1280 wide window. With it,
        // y runs between 400 and 699, so successive moves hit different views.
        x = x > 1270 ? 0 : x + 7;
        move.mouse.locationInWindow = {x, 400.0 + double(int(x) % 300)};
        window.sendEvent(move);
    }
    state.counters["views"] = made;
}
BENCHMARK(BM_MouseMoveThroughThousandViews)->Unit(benchmark::kMicrosecond);

// A garage-like tree (150 views, bounds-scaled, a scroll view): a resize redraws every layer.
void BM_GarageTreeResize(benchmark::State& state)
{
    ensureApplication();
    Window window({0, 0, 1280, 800}, borderlessWindow);
    auto garage = std::make_shared<View>(Rect(0, 0, 1280, 800));
    garage->setFlipped(true);
    garage->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    window.contentView()->addSubview(garage);
    auto canvas = std::make_shared<View>(Rect(0, 0, 1280, 800));
    canvas->setFlipped(true);
    // Fixes the layout space in which the cards and the scroll view are placed, whatever size the
    // frame takes later.
    canvas->setBounds({0, 0, 1280, 800});
    canvas->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    garage->addSubview(canvas);
    auto scroll = std::make_shared<ScrollView>(Rect(900, 80, 340, 640));
    scroll->setHasVerticalScroller(true);
    auto doc = std::make_shared<View>(Rect(0, 0, 340, 2400));
    doc->setFlipped(true);
    // Counts the garage, the canvas, the scroll view and its document; the 60 labels and 85 cards
    // bring it to 149.
    int views = 4;
    for (int i = 0; i < 60; ++i, ++views) {
        auto l = std::make_shared<Label>("Component " + std::to_string(i) + " — plated steel",
                                         Rect(8, 8 + i * 40, 320, 20));
        l->setTextColor(Color::white());
        doc->addSubview(l);
    }
    scroll->setDocumentView(doc);
    canvas->addSubview(scroll);
    for (int i = 0; i < 85; ++i, ++views) {
        auto card = std::make_shared<Label>("Machine " + std::to_string(i),
                                            Rect(20 + (i % 10) * 86, 80 + (i / 10) * 70, 80, 60));
        card->setBackgroundColor(Color::rgb8(40, 44, 56));
        card->setCornerRadius(8);
        card->setTextColor(Color::white());
        canvas->addSubview(card);
    }
    window.orderFront();
    waitExposed(window);
    window.display();
    bool big = false;
    std::vector<double> cpu;
    for (auto _ : state) {
        // Flipped before use, so the first frame has 1280 × 800, the second 1100 × 688, and so on
        // in turn.
        big = !big;
        double w = big ? 1280 : 1100, h = big ? 800 : 688;
        garage->setFrame({0, 0, w, h});
        // Set after the frame, because the canvas follows the garage's size through its
        // autoresizing mask. At 1100 × 688 the content is scaled by about 0.859 across and 0.86
        // down.
        canvas->setBounds({0, 0, 1280, 800}); // the garage's 1280 × 800 layout space, scaled to the frame
        window.display();
        cpu.push_back(window.lastFrameStats().cpuMilliseconds);
    }
    state.counters["cpu_ms_median"] = median(cpu);
    state.counters["views"] = views;
    // Taken from the last frame alone, unlike the median above.
    state.counters["views_drawn"] = window.lastFrameStats().viewsDrawn;
}
BENCHMARK(BM_GarageTreeResize)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
} // namespace platform::shell
