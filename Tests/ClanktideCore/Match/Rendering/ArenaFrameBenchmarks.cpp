#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Support/GuiTestApplication.hpp"
#include "Support/Snapshots.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// Qt's signal keyword would swallow ImpactEffects::emit.
#undef emit

using namespace clanktide;
using platform::geometry::Point;
using platform::gpu::GpuContext;
using platform::gpu::RenderTarget;
using platform::render::Renderer;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

void ensureGui()
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
}

// The bench moves the two machines round each other, as a chase would, and throws sparks at
// their contact now and then: what the arena draws while a fight runs.
void circle(HeadlessMatch& run, int frame)
{
    const double t = frame / 120.0;
    const Point centre{640, 400};
    for (CombatantSlot slot : bothSlots) {
        BotNode& bot = run.match().bot(slot);
        double a = t * 0.9 + (slot == CombatantSlot::player ? 0 : 3.1);
        bot.setPosition({centre.x + 180 * std::cos(a), centre.y + 120 * std::sin(a)});
        bot.setZRotation(a);
        bot.attacking = true;
        bot.tickAttack(1.0 / 120, true, 1);
    }
    if (frame % 20 == 0) {
        Point a = run.match().player().position();
        Point b = run.match().opponent().position();
        run.match().nodes.impactEffects->emit({(a.x + b.x) / 2, (a.y + b.y) / 2}, WeaponKind::drum, false);
    }
}

// A fight with one flame machine (splitjaw) as the rival, run for a while before it is drawn.
struct Fight {
    // The application comes before the match.
    bool gui = (ensureGui(), true);
    HeadlessMatch run{[] {
        HeadlessMatch::Options options;
        options.countdown = false;
        options.rival = BotKind::splitjaw;
        return options;
    }()};
    ChasePilot pilot;
    int frame = 0;

    explicit Fight(double seconds)
    {
        while (frame < seconds * 120)
            next();
    }
    void next()
    {
        pilot.fly(run);
        circle(run, frame++);
        run.frame(1.0 / 120);
    }
};

// One match frame and one offscreen render of the whole scene per iteration, 1280 × 800, after 20 s
// of fight.
void ArenaFrame(benchmark::State& state)
{
    Fight fight(20);
    HeadlessMatch& run = fight.run;
    // 1: the machines hidden, 2: the furniture hidden too, to see where the frame goes.
    const int stripped = int(state.range(0));
    for (CombatantSlot slot : bothSlots)
        run.match().bot(slot).setHidden(stripped >= 1);
    MatchNodes& nodes = run.match().nodes;
    for (auto& hammer : nodes.hammers)
        hammer->setHidden(stripped >= 2);
    for (auto& screw : nodes.screws)
        screw->setHidden(stripped >= 2);
    for (auto& comb : nodes.spikeCombs)
        comb->setHidden(stripped >= 2);
    nodes.saw->setHidden(stripped >= 2);
    for (auto& saw : nodes.floorSawNodes)
        saw->setHidden(stripped >= 2);
    nodes.skill->setHidden(stripped >= 2);
    Renderer renderer;
    RenderTarget target(1280, 800);
    for (int i = 0; i < 3; ++i)
        renderer.render(run.scene(), target);
    GpuContext::shared().finish();

    std::vector<double> frames, build, record, submit, raster;
    int drawCalls = 0, shapes = 0;
    for (auto _ : state) {
        auto began = Clock::now();
        fight.next();
        renderer.render(run.scene(), target);
        GpuContext::shared().finish();
        auto done = Clock::now();
        const auto& stats = renderer.lastFrame();
        frames.push_back(seconds(began, done));
        build.push_back(stats.buildSeconds);
        record.push_back(stats.recordSeconds);
        submit.push_back(stats.submitSeconds);
        raster.push_back(stats.rasterSeconds);
        drawCalls = stats.drawCalls;
        shapes += stats.shapesRasterised;
        state.SetIterationTime(seconds(began, done));
    }
    if (stripped == 0) test_support::keepSnapshot(target.readBack(), "arena-frame");
    state.counters["median_ms"] = quantile(frames, 0.5) * 1000;
    state.counters["p95_ms"] = quantile(frames, 0.95) * 1000;
    state.counters["build_ms"] = quantile(build, 0.5) * 1000;
    state.counters["record_ms"] = quantile(record, 0.5) * 1000;
    state.counters["submit_ms"] = quantile(submit, 0.5) * 1000;
    state.counters["raster_ms"] = quantile(raster, 0.5) * 1000;
    state.counters["draw_calls"] = drawCalls;
    state.counters["shapes_per_frame"] = double(shapes) / double(frames.size());
}

void showInSceneHUD(MatchNodes& nodes, bool shown)
{
    const platform::scene::NodePtr hud[] = {nodes.leftPlate,  nodes.rightPlate, nodes.timerPlate,
                                            nodes.eyebrow,    nodes.digits,     nodes.quitLabel,
                                            nodes.rosterLabel};
    for (const auto& node : hud)
        if (node) node->setHidden(!shown);
}

// What the in-scene HUD (plates, clock, roster and quit label) adds to a fight frame: frames with
// it and without it taken in turn, so both see the same load of the machine.
void InSceneHUDShare(benchmark::State& state)
{
    Fight fight(5);
    HeadlessMatch& run = fight.run;
    Renderer renderer;
    RenderTarget target(1280, 800);
    for (int i = 0; i < 3; ++i)
        renderer.render(run.scene(), target);
    GpuContext::shared().finish();

    std::vector<double> with, without;
    double withItems = 0, withoutItems = 0, withCalls = 0, withoutCalls = 0, rasterised = 0;
    for (auto _ : state) {
        // Runs of frames each way; the first frame of a run pays for the change and is not counted.
        for (bool shown : {true, false}) {
            showInSceneHUD(run.match().nodes, shown);
            for (int i = 0; i < 6; ++i) {
                fight.next();
                auto began = Clock::now();
                renderer.render(run.scene(), target);
                GpuContext::shared().finish();
                const double took = seconds(began, Clock::now());
                if (i == 0) continue;
                (shown ? with : without).push_back(took);
                const auto& stats = renderer.lastFrame();
                (shown ? withItems : withoutItems) += stats.items;
                (shown ? withCalls : withoutCalls) += stats.drawCalls;
                if (shown) rasterised += stats.shapesRasterised + stats.labelsRasterised + stats.cacheBakes;
            }
        }
        state.SetIterationTime(with.back());
    }
    showInSceneHUD(run.match().nodes, true);
    renderer.render(run.scene(), target);
    test_support::keepSnapshot(target.readBack(), "arena-frame-hud");
    state.counters["with_hud_ms"] = quantile(with, 0.5) * 1000;
    state.counters["without_hud_ms"] = quantile(without, 0.5) * 1000;
    state.counters["hud_share_ms"] = (quantile(with, 0.5) - quantile(without, 0.5)) * 1000;
    const double frames = double(with.size());
    state.counters["hud_items"] = (withItems - withoutItems) / frames;
    state.counters["hud_draw_calls"] = (withCalls - withoutCalls) / frames;
    state.counters["redrawn_per_frame"] = rasterised / frames;
}

} // namespace

BENCHMARK(InSceneHUDShare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);

BENCHMARK(ArenaFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240);
