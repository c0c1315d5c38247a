#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Screens/GaragePreview.hpp"
#include "GarageWindow.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/SceneView.hpp"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace clanktide {
namespace {

using namespace garage_testing;
using platform::geometry::Point;
using platform::shell::Event;
using platform::shell::EventType;

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double milliseconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double processCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One drag step of 4 points on the inspection preview of a 1280 × 800 garage (−0.056 rad): the
// rig re-posed and rendered, then the window's frame with the preview scene. Reported: the whole
// step, the rig's part of it (the drag event, which poses the rig at once), the window's CPU and
// its GL wait.
void GarageDragFrame(benchmark::State& state)
{
    GarageWindow w({1280, 800}, "bench-drag");
    w.window.setMeasuresGpuTime(true);
    platform::shell::SceneView& view = w.garage->inspectionPreview();
    const auto frame = view.convertRectTo(view.bounds(), nullptr);
    Point at{frame.minX() + 20, frame.midY()};
    w.window.sendEvent(mouse(EventType::leftMouseDown, at));
    std::vector<double> total, rig, window, gl;
    for (auto _ : state) {
        for (int step = 0; step < 120; ++step) {
            // Back and forth across the preview, so the pointer stays on it.
            at.x += (step / 60) % 2 ? -4 : 4;
            QElapsedTimer timer;
            timer.start();
            w.window.sendEvent(mouse(EventType::leftMouseDragged, at));
            const double posed = milliseconds(timer);
            w.window.display();
            total.push_back(milliseconds(timer));
            rig.push_back(posed);
            window.push_back(w.window.lastFrameStats().cpuMilliseconds);
            gl.push_back(w.window.lastFrameStats().gpuMilliseconds);
        }
    }
    w.window.sendEvent(mouse(EventType::leftMouseUp, at));
    state.counters["frame_ms_median"] = percentile(total, 0.5);
    state.counters["frame_ms_p95"] = percentile(total, 0.95);
    state.counters["rig_ms_median"] = percentile(rig, 0.5);
    state.counters["rig_share"] = percentile(rig, 0.5) / std::max(percentile(total, 0.5), 1e-9);
    state.counters["window_cpu_ms_median"] = percentile(window, 0.5);
    state.counters["window_gl_ms_median"] = percentile(gl, 0.5);
}

// The garage left alone for a second of its event loop, with the previews drawn on demand and
// drawn at 30 frames a second: the process's CPU per second of idling.
void idle(benchmark::State& state, bool onDemand)
{
    GarageWindow w({1280, 800}, onDemand ? "bench-idle" : "bench-idle-30");
    w.garage->setPreviewsDrawOnDemand(onDemand);
    w.window.display();
    std::vector<double> perSecond;
    for (auto _ : state) {
        const double cpu = processCpuMilliseconds();
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        perSecond.push_back((processCpuMilliseconds() - cpu) * 1000 / milliseconds(timer));
    }
    state.counters["idle_cpu_ms_per_s"] = percentile(perSecond, 0.5);
}

void GarageIdleOnDemand(benchmark::State& state) { idle(state, true); }
void GarageIdleThirtyFps(benchmark::State& state) { idle(state, false); }

// A roster pick: the machine saved, its node built at detail 3 with its rig, the preview scene
// rebuilt and fitted, and the first frame drawn.
void GarageRosterPick(benchmark::State& state)
{
    GarageWindow w({1280, 800}, "bench-pick");
    std::vector<double> pick;
    int tag = 0;
    for (auto _ : state) {
        tag = (tag + 1) % 15;
        QElapsedTimer timer;
        timer.start();
        w.garage->selectPressed(tag);
        w.window.display();
        pick.push_back(milliseconds(timer));
    }
    state.counters["pick_ms_median"] = percentile(pick, 0.5);
    state.counters["pick_ms_max"] = percentile(pick, 1);
}

// The window resized between 1280 × 800 and 1440 × 900: the window system's resize, the garage laid
// out at the new scale, every layer redrawn and the frame drawn.
void GarageResize(benchmark::State& state)
{
    GarageWindow w({1280, 800}, "bench-resize");
    std::vector<double> resize;
    bool large = false;
    for (auto _ : state) {
        large = !large;
        QElapsedTimer timer;
        timer.start();
        const platform::geometry::Size size =
            large ? platform::geometry::Size{1440, 900} : platform::geometry::Size{1280, 800};
        w.window.setContentSize(size);
        // The window system resizes on its own time; the frame is the one at the new size.
        while (w.garage->frame().size != size && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w.window.display();
        resize.push_back(milliseconds(timer));
    }
    state.counters["resize_ms_median"] = percentile(resize, 0.5);
    state.counters["resize_ms_max"] = percentile(resize, 1);
}

BENCHMARK(GarageDragFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GarageIdleOnDemand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GarageIdleThirtyFps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GarageRosterPick)->Unit(benchmark::kMillisecond)->Iterations(45);
BENCHMARK(GarageResize)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace clanktide
