#include "ClanktideCore/Screens/MatchHUD.hpp"
#include "HUDMatchStream.hpp"
#include "HUDWindow.hpp"
#include "Platform/Shell/Label.hpp"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace clanktide {
namespace {

using namespace hud_testing;

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

enum class Mode { incremental, naive, hidden };

// The 10 s stream fed to the HUD over a transparent scene view in a 1280 × 800 arena window, one
// update and one display pass a snapshot. Per frame: the CPU of `update` plus the window's
// display pass (layout, redrawn layers, uploads, recording), the GL time of compositing, and the
// layers and pixels redrawn, also at the frames where a clock second turns, a call-out appears and
// the announcement plate changes.
void runStream(benchmark::State& state, Mode mode)
{
    HUDWindow w({1280, 800});
    w.window.setMeasuresGpuTime(true);
    if (mode == Mode::hidden) w.hud->setHidden(true);
    const std::vector<HUDSnapshot> stream = matchStream();
    std::vector<double> cpu, update, gl, views, pixels, uploaded;
    std::vector<double> clockViews, clockPixels, calloutViews, calloutPixels, plateViews, platePixels;
    for (auto _ : state) {
        w.hud->update(stream.front());
        w.window.display();
        std::string clock = w.hud->clockLabel().text();
        std::uint64_t callouts = 0;
        std::string announcement;
        for (const HUDSnapshot& s : stream) {
            QElapsedTimer timer;
            timer.start();
            w.hud->update(s);
            double updateMs = double(timer.nsecsElapsed()) / 1e6;
            if (mode == Mode::naive) markAll(*w.hud);
            w.window.display();
            const auto& stats = w.window.lastFrameStats();
            update.push_back(updateMs * 1000);
            cpu.push_back(updateMs + stats.cpuMilliseconds);
            gl.push_back(stats.gpuMilliseconds);
            views.push_back(stats.viewsDrawn);
            pixels.push_back(double(stats.pixelsDrawn));
            uploaded.push_back(double(stats.pixelsUploaded));

            const auto& p = w.hud->presentation();
            std::uint64_t shown =
                (p.playerEvent ? p.playerEvent->id : 0) + (p.opponentEvent ? p.opponentEvent->id : 0);
            if (w.hud->clockLabel().text() != clock) {
                clockViews.push_back(stats.viewsDrawn);
                clockPixels.push_back(double(stats.pixelsDrawn));
            }
            if (shown > callouts) {
                calloutViews.push_back(stats.viewsDrawn);
                calloutPixels.push_back(double(stats.pixelsDrawn));
            }
            if (p.announcement != announcement) {
                plateViews.push_back(stats.viewsDrawn);
                platePixels.push_back(double(stats.pixelsDrawn));
            }
            clock = w.hud->clockLabel().text();
            callouts = shown;
            announcement = p.announcement;
        }
    }
    auto max = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    state.counters["cpu_ms_median"] = percentile(cpu, 0.5);
    state.counters["cpu_ms_p99"] = percentile(cpu, 0.99);
    state.counters["update_us_median"] = percentile(update, 0.5);
    state.counters["update_us_p99"] = percentile(update, 0.99);
    state.counters["gl_ms_median"] = percentile(gl, 0.5);
    state.counters["views_mean"] = mean(views);
    state.counters["views_max"] = max(views);
    state.counters["pixels_mean"] = mean(pixels);
    state.counters["pixels_max"] = max(pixels);
    state.counters["uploaded_mean"] = mean(uploaded);
    state.counters["clock_second_views"] = mean(clockViews);
    state.counters["clock_second_pixels"] = mean(clockPixels);
    state.counters["callout_views"] = mean(calloutViews);
    state.counters["callout_pixels"] = mean(calloutPixels);
    state.counters["plate_views"] = mean(plateViews);
    state.counters["plate_pixels"] = mean(platePixels);
}

void MatchHUDStream(benchmark::State& state) { runStream(state, Mode::incremental); }
// Every HUD view redrawn every frame, for comparison.
void MatchHUDStreamNaive(benchmark::State& state) { runStream(state, Mode::naive); }
// The same window with the HUD hidden: the scene view and the window alone.
void MatchHUDStreamHidden(benchmark::State& state) { runStream(state, Mode::hidden); }

// The HUD's own share of a frame: each snapshot is shown in a frame with the HUD, followed by
// a frame of the same window with the HUD hidden, so both see the same load on a busy machine.
// Per snapshot: `update` plus the first display pass less the second.
void MatchHUDShare(benchmark::State& state)
{
    HUDWindow w({1280, 800});
    w.window.setMeasuresGpuTime(true);
    const std::vector<HUDSnapshot> stream = matchStream();
    std::vector<double> cpu, gl, steady;
    for (auto _ : state) {
        w.hud->update(stream.front());
        w.window.display();
        for (const HUDSnapshot& s : stream) {
            QElapsedTimer timer;
            timer.start();
            w.hud->update(s);
            double updateMs = double(timer.nsecsElapsed()) / 1e6;
            w.window.display();
            platform::shell::WindowFrameStats withHUD = w.window.lastFrameStats();
            w.hud->setHidden(true);
            w.window.display();
            platform::shell::WindowFrameStats without = w.window.lastFrameStats();
            cpu.push_back(updateMs + withHUD.cpuMilliseconds - without.cpuMilliseconds);
            gl.push_back(withHUD.gpuMilliseconds - without.gpuMilliseconds);
            w.hud->setHidden(false);
            // A frame in which nothing of the HUD changed: the cost of compositing its layers.
            w.window.display();
            w.window.display();
            steady.push_back(w.window.lastFrameStats().cpuMilliseconds - without.cpuMilliseconds);
        }
    }
    state.counters["hud_cpu_ms_median"] = percentile(cpu, 0.5);
    state.counters["hud_cpu_ms_p99"] = percentile(cpu, 0.99);
    state.counters["hud_gl_ms_median"] = percentile(gl, 0.5);
    state.counters["hud_steady_cpu_ms_median"] = percentile(steady, 0.5);
}

BENCHMARK(MatchHUDShare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MatchHUDStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MatchHUDStreamNaive)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MatchHUDStreamHidden)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace clanktide
