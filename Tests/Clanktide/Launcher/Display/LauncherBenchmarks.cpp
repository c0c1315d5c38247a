/*
 * Times the launcher panel's drawing: selection changes, hover, a first show, single views and the
 * loading of portraits. Each benchmark makes sure the application exists, prepares its window or
 * images outside the loop where that cost should not count, and then times the loop body. Those
 * that draw whole frames add the window's figures to a FrameTally after each frame and report the
 * averages once the loop ends. The two selection benchmarks share one routine and differ only in
 * whether all views are marked for redrawing.
 */
#include "Clanktide/Launcher/LauncherDisplayTesting.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <benchmark/benchmark.h>

using namespace clanktide;
using launcher_display::PanelWindow;
namespace KeyCode = platform::shell::KeyCode;

namespace {

// Every benchmark calls this first, since a filter can leave out any of the others; after the
// first call it returns at once. The arguments are static so that they outlive the call.
void ensureApplication()
{
    if (platform::shell::Application::shared()) return;
    static int argc = 1;
    static char name[] = "clanktide-benchmarks";
    static char* argv[] = {name, nullptr};
    platform::shell::Application::create(argc, argv, "clanktide-benchmarks");
}

// Marks the view and, by recursion, its whole subtree; nothing is drawn until the window next
// displays.
void markAll(platform::shell::View& view)
{
    view.setNeedsDisplay();
    for (const auto& sub : view.subviews())
        markAll(*sub);
}

// The window's own account of each frame, averaged over the run: views redrawn, the layer time
// and the frame's CPU time.
struct FrameTally {
    double views = 0, layerMs = 0, cpuMs = 0;

    // Reads the last frame only, so call it once after each display; a second display in between
    // would drop a frame from the sums.
    void add(const platform::shell::Window& window)
    {
        const auto& stats = window.lastFrameStats();
        views += stats.viewsDrawn, layerMs += stats.layerMilliseconds, cpuMs += stats.cpuMilliseconds;
    }
    void report(benchmark::State& state, const platform::shell::Window& window) const
    {
        // The floor of 1 avoids dividing by zero. Sums are divided by the iterations: 30 views
        // over 10 frames report as 3.
        double n = std::max(double(state.iterations()), 1.0);
        state.counters["views"] = views / n;
        state.counters["layer_ms"] = layerMs / n;
        state.counters["frame_cpu_ms"] = cpuMs / n;
        state.counters["scale"] = window.backingScale();
    }
};

// → then ← alternately: navigate, the controller's show, layout and the redraw; optionally with
// every view of the panel redrawn each time, for comparison.
void selectionChanges(benchmark::State& state, bool redrawEverything)
{
    ensureApplication();
    PanelWindow w(960, 602);
    // The first full frame is drawn here, untimed, so the loop sees only the changes.
    w.shoot();
    bool right = true;
    FrameTally tally;
    for (auto _ : state) {
        platform::shell::KeyEvent arrow;
        arrow.keyCode = right ? KeyCode::rightArrow : KeyCode::leftArrow;
        right = !right;
        w.panel->navigate(arrow);
        // Marking comes after navigate and before the display, so both kinds of redraw land in the
        // same frame.
        if (redrawEverything) markAll(*w.panel);
        w.window->displayIfNeeded();
        tally.add(*w.window);
    }
    tally.report(state, *w.window);
}

} // namespace

static void BM_SelectionChangeByArrow(benchmark::State& state) { selectionChanges(state, false); }
BENCHMARK(BM_SelectionChangeByArrow)->Unit(benchmark::kMillisecond);

static void BM_SelectionChangeRedrawingEverything(benchmark::State& state) { selectionChanges(state, true); }
BENCHMARK(BM_SelectionChangeRedrawingEverything)->Unit(benchmark::kMillisecond);

// The fifteen portraits read from disk (the first show pays this once).
static void BM_PortraitLoading(benchmark::State& state)
{
    ensureApplication();
    for (auto _ : state) {
        // Without this only the first iteration would load anything, and the rest would time the
        // cache.
        MachineCard::forgetImages();
        for (BotSelection s : BotSelection::allCases())
            benchmark::DoNotOptimize(MachineCard::portrait(s));
    }
}
BENCHMARK(BM_PortraitLoading)->Unit(benchmark::kMillisecond);

// A new panel's first launcher show and frame, portraits already loaded.
static void BM_FirstLauncherShow(benchmark::State& state)
{
    ensureApplication();
    for (BotSelection s : BotSelection::allCases())
        MachineCard::portrait(s);
    FrameTally tally;
    // Keeps the newest window alive for the report after the loop. From the second iteration on,
    // the move into it also destroys the previous window inside the timed part.
    std::unique_ptr<PanelWindow> last;
    for (auto _ : state) {
        auto w = std::make_unique<PanelWindow>(960, 602);
        w->window->orderFront();
        w->window->display();
        tally.add(*w->window);
        last = std::move(w);
    }
    tally.report(state, *last->window);
}
BENCHMARK(BM_FirstLauncherShow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The pointer entering and leaving a tile: its redraw.
static void BM_TileHoverRedraw(benchmark::State& state)
{
    ensureApplication();
    PanelWindow w(960, 602);
    w.shoot();
    const PitButton& tile = *w.panel->tiles()[7];
    // A null target converts to window coordinates, which the mouse event's location uses.
    auto r = tile.convertRectTo(tile.bounds(), nullptr);
    platform::shell::Event move;
    move.type = platform::shell::EventType::mouseMoved;
    // The event carries its type twice, and both copies are set to agree.
    move.mouse.type = move.type;
    bool inside = true;
    FrameTally tally;
    for (auto _ : state) {
        // Alternates between the tile's centre and a corner point away from it, so one iteration
        // enters and the next leaves.
        move.mouse.locationInWindow =
            inside ? platform::geometry::Point{r.midX(), r.midY()} : platform::geometry::Point{5, 5};
        inside = !inside;
        w.window->sendEvent(move);
        w.window->displayIfNeeded();
        tally.add(*w.window);
    }
    tally.report(state, *w.window);
}
BENCHMARK(BM_TileHoverRedraw)->Unit(benchmark::kMillisecond);

// Each view a selection change redraws, alone, and the panel's own layer.
static void BM_SelectionViewsAlone(benchmark::State& state)
{
    ensureApplication();
    PanelWindow w(960, 602);
    w.shoot();
    // The row number is the benchmark's argument. DenseRange includes both ends, so 0 to 5 covers
    // these six rows; a new row needs a higher upper bound.
    std::vector<std::pair<const char*, platform::shell::View*>> views{
        {"card", &w.panel->card()},          {"tile", w.panel->tiles()[0].get()},
        {"count", &w.panel->countLabel()},   {"ability", &w.panel->abilityLabel()},
        {"detail", &w.panel->detailLabel()}, {"panel", w.panel.get()}};
    auto* view = views[std::size_t(state.range(0))].second;
    state.SetLabel(views[std::size_t(state.range(0))].first);
    double scale = w.window->backingScale();
    // Draws the layer directly rather than through a window frame, so there are no frame figures
    // to tally.
    for (auto _ : state)
        benchmark::DoNotOptimize(view->drawLayer(scale));
}
BENCHMARK(BM_SelectionViewsAlone)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
