/*
 * Times whole frames of two moving machines, from stepping the nodes to the end of the GPU work,
 * and reports the result as manual time. One benchmark compares machine pairs with an empty scene,
 * and the other alternates damage on one machine to show the cost of redrawing changed shapes.
 * Both run a few frames first, so that first-use work stays out of the figures. Both also switch
 * the model rigs off before making nodes and on again at the end, as that setting is global.
 */
#include "../BotNodeTestSupport.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Support/GuiTestApplication.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace clanktide;
using namespace platform;

namespace {

// Seconds of motion given to each step, whatever time the frame really took, so each run goes
// through the same movement.
constexpr double slice = 1.0 / 120;

// The two arena machines as combatant nodes on a 1280 × 800 floor: each frame they drive, turn,
// spin their weapons and scroll their treads through the nodes' own weapon and presentation steps.
struct CombatantPair {
    std::shared_ptr<scene::Scene> scene = scene::Scene::make({1280, 800});
    std::vector<std::shared_ptr<BotNode>> machines;
    int frame = 0;

    CombatantPair(BotKind first, BotKind second, bool withMachines)
    {
        scene->setBackgroundColor(graphics::Color::rgb(0.2, 0.21, 0.22));
        // Without machines the list stays empty and advance only counts frames, which gives the
        // baseline of the same scene and background.
        if (!withMachines) return;
        const geometry::Point spots[] = {{420, 400}, {860, 400}};
        const BotKind kinds[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            auto node = BotNode::make(kinds[i], 1.5, i == 0);
            node->setPosition(spots[i]);
            node->attacking = true;
            node->resetVisualMotion();
            scene->addChild(node);
            machines.push_back(node);
        }
    }

    void advance()
    {
        ++frame;
        for (std::size_t i = 0; i < machines.size(); ++i) {
            BotNode& node = *machines[i];
            // The two machines turn in opposite directions, 0.02 radians a frame.
            const double turn = (i ? -1 : 1) * 0.02;
            node.setZRotation(node.zRotation() + turn);
            const geometry::Point at = node.position();
            // Forward along the heading, back and forth so the pair stays on the floor.
            const double forward = (frame / 120) % 2 ? -1.2 : 1.2;
            // Heading 0 points up the y axis, hence −sin for x and cos for y. The rotation is the
            // one set just above, so the step follows the new heading.
            node.setPosition(
                {at.x - forward * std::sin(node.zRotation()), at.y + forward * std::cos(node.zRotation())});
            node.tickAttack(slice, true, 1);
            node.advance(slice);
        }
    }
};

void TwoCombatants(benchmark::State& state)
{
    // The function is entered again for each argument and repetition, so the environment is made
    // once and kept for the life of the process.
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    MachineRig::setRigsEnabled(false);
    // The third pair is the drawing benchmark's, to compare the node's frame with the bare drawing's.
    const BotKind pairs[][2] = {{BotKind::kilnjaw, BotKind::slagbar},
                                {BotKind::sawbridge, BotKind::compass},
                                {BotKind::kilnjaw, BotKind::sawbridge}};
    const BotKind* pair = pairs[state.range(0)];
    state.SetLabel(std::string(pair[0].rawValue()) + "+" + std::string(pair[1].rawValue()));
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto& context = gpu::GpuContext::shared();

    auto frameOf = [&](CombatantPair& arena) {
        const auto began = std::chrono::steady_clock::now();
        arena.advance();
        renderer.render(*arena.scene, target);
        // Waiting for the GPU before reading the clock counts the drawing itself and not only its
        // submission.
        context.finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    // Works on a copy, so the caller's order survives. The list must not be empty, and for an even
    // count this takes the upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    CombatantPair empty(pair[0], pair[1], false);
    std::vector<double> emptyFrames;
    // Frames 0 to 2 are drawn but not kept, which leaves 60 samples.
    for (int i = 0; i < 63; ++i)
        if (double s = frameOf(empty); i >= 3) emptyFrames.push_back(s);
    CombatantPair arena(pair[0], pair[1], true);
    for (int i = 0; i < 3; ++i)
        frameOf(arena);
    std::vector<double> frames;
    int rasterised = 0;
    for (auto _ : state) {
        const double seconds = frameOf(arena);
        // Added up over all frames, because shapes may be rasterised in some frames and reused in
        // others. The item and draw call counters below describe the last frame alone.
        rasterised += renderer.lastFrame().shapesRasterised;
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    // With 240 sorted frames the median is entry 120, and the 10th and 90th percentiles are
    // entries 24 and 216.
    const double m = frames[frames.size() / 2], e = median(emptyFrames);
    state.counters["median_ms"] = m * 1000;
    state.counters["p10_ms"] = frames[frames.size() / 10] * 1000;
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10] * 1000;
    state.counters["empty_ms"] = e * 1000;
    // The difference of the two medians is what the machines add to an empty frame.
    state.counters["machines_ms"] = (m - e) * 1000;
    state.counters["items"] = renderer.lastFrame().items;
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
    state.counters["rasterised_per_frame"] = double(rasterised) / double(frames.size());
    MachineRig::setRigsEnabled(true);
}
// The fixed count makes each repetition cover the same stretch of movement, frames 4 to 243 after
// three to warm up. Its 240 frames hold equal shares of forward and backward driving.
BENCHMARK(TwoCombatants)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(240)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The frame after a component comes off (or back): what the renderer rasterises again for the
// re-masked outline and the rebuilt shield paths, with the mechanics step that changed them.
void DetachmentFrame(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    MachineRig::setRigsEnabled(false);
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto& context = gpu::GpuContext::shared();
    CombatantPair arena(BotKind::compass, BotKind::slagbar, true);
    BotNode& node = *arena.machines[0];
    // Taken before any damage, so applying it later puts the machine back together. The broken
    // copy differs only in its detached parts.
    CombatantSystemsSnapshot healthy = botnode_test::snapshotOf(node), broken = healthy;
    broken.detachedComponentIDs = {BotDamageGeometry::of(BotKind::compass).primary().id,
                                   node.treadRigs().front().id};
    node.resources.shieldRemaining = 5; // the shield shows, so its paths draw
    for (int i = 0; i < 3; ++i) {
        arena.advance();
        renderer.render(*arena.scene, target);
    }
    context.finish();
    bool flip = false;
    double mechanics = 0, raster = 0;
    int rasterised = 0;
    for (auto _ : state) {
        // The first round takes the parts off and the next puts them back. Applying one state over
        // and over would leave nothing to redraw after the first time.
        flip = !flip;
        const auto began = std::chrono::steady_clock::now();
        node.applyMechanics(flip ? broken : healthy, 1);
        // This reading splits the mechanics step from the rest, while the time reported for the
        // iteration covers both.
        const auto applied = std::chrono::steady_clock::now();
        arena.advance();
        renderer.render(*arena.scene, target);
        context.finish();
        const auto ended = std::chrono::steady_clock::now();
        mechanics += std::chrono::duration<double>(applied - began).count();
        raster += renderer.lastFrame().rasterSeconds;
        rasterised += renderer.lastFrame().shapesRasterised;
        state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
    }
    // The sums are divided by the number of rounds, so each counter is an average over detaching
    // and restoring alike.
    const double n = double(state.iterations());
    state.counters["apply_us"] = mechanics / n * 1e6;
    state.counters["raster_ms"] = raster / n * 1000;
    state.counters["rasterised"] = rasterised / n;
    MachineRig::setRigsEnabled(true);
}
BENCHMARK(DetachmentFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace
