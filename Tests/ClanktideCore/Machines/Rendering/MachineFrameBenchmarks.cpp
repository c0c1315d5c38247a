/*
 * Measures what two drawn machines add to an arena frame. The same floor is timed first without
 * machines and then with them, using one renderer and one target, and the difference of the
 * medians is reported. Before each render the scene is advanced by one frame, which turns the
 * nodes and then relights their metal from the new rotation. The benchmark arguments choose the
 * pair, whether it turns, and which lit metal is hidden to see where the time goes.
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Support/GuiTestApplication.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace clanktide;
using namespace platform;
using platform::scene::Node;
using platform::scene::NodePtr;

namespace {

// Whether a sibling after the plate (or after its shape, for a plate inside one) is an armour panel
// or a textured face over the same box.
bool coveredLater(const Node& plate)
{
    const Node* owner = plate.parent();
    if (!owner) return false;
    // Taken in the parent's coordinates, the space in which the siblings' positions are given, so
    // the two can be compared directly.
    const geometry::Rect box = plate.accumulatedFrame(*owner);
    bool after = false;
    for (const NodePtr& sibling : owner->children()) {
        if (sibling.get() == &plate) {
            after = true;
            continue;
        }
        if (!after) continue;
        // For an armour panel the name is enough; its place is not compared.
        if (sibling->name().starts_with("factory-armor-")) return true;
        auto* face = sibling->as<scene::SpriteNode>();
        // The face must be a plain textured sprite without a shader of its own, centred less than
        // 3 units from the box's middle on both axes. With the middle at (10, 4), a face at (12,
        // 5) counts and one at (13, 4) does not.
        if (face && face->texture() && !face->shader() && std::abs(face->position().x - box.midX()) < 3 &&
            std::abs(face->position().y - box.midY()) < 3)
            return true;
    }
    return false;
}

// Two machines of the arena (detail 1.5) at their places on a 1280 × 800 floor. Each frame they
// turn a little and relight their metal, as the combatant nodes do; spinners turn their weapon.
struct ArenaPair {
    std::shared_ptr<scene::Scene> scene = scene::Scene::make({1280, 800});
    struct Machine {
        std::shared_ptr<Node> root;
        DrawnMachine drawn;
        std::vector<NodePtr> lit;
    };
    std::vector<Machine> machines;
    int frame = 0;

    ArenaPair(BotKind first, BotKind second, bool withMachines, int hideLitMetal = 0)
    {
        scene->setBackgroundColor(graphics::Color::rgb(0.2, 0.21, 0.22));
        if (!withMachines) return;
        const geometry::Point spots[] = {{420, 400}, {860, 400}};
        const BotKind kinds[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            Machine m;
            m.root = Node::make();
            m.root->setPosition(spots[i]);
            m.root->setZPosition(10);
            m.drawn = MachineDrawing::draw(*m.root, kinds[i], 1.5, std::nullopt);
            // Gathered once, so that advance() need not search the tree in each frame. Hidden
            // nodes stay in this list and are still relit, so the hiding modes take away drawing
            // work but not the relighting calls.
            m.lit = MetalFace::lightingNodes(*m.root);
            // Where the frame goes: the same machines with all their lit metal hidden (1), or only
            // the plates that an opaque armour panel or hardware face drawn after them covers (2).
            if (hideLitMetal == 1)
                for (const NodePtr& node : m.lit)
                    node->setHidden(true);
            if (hideLitMetal == 2)
                for (const NodePtr& node : m.lit)
                    if (node->is<WorldLitPlate>() && coveredLater(*node)) node->setHidden(true);
            scene->addChild(m.root);
            machines.push_back(std::move(m));
        }
    }

    void advance(bool turning)
    {
        ++frame;
        for (std::size_t i = 0; i < machines.size(); ++i) {
            Machine& m = machines[i];
            // The angle is worked out from the frame number, not added up, and the second machine
            // turns the other way: at frame 10 they stand at 0.2 and -0.2 radians. The weapon
            // below spins even when the machines are still.
            if (turning) m.root->setZRotation((i ? -1 : 1) * frame * 0.02);
            if (m.drawn.weaponSpin) m.drawn.weaponSpin->setZRotation(-frame * 0.3);
            // Must follow the rotations above, since caps and blades read their world rotation
            // here. Doing it earlier would light them for the previous frame's heading.
            for (const NodePtr& node : m.lit) {
                if (auto* plate = node->as<WorldLitPlate>())
                    plate->updateLighting();
                else if (auto* cap = node->as<WorldLitCap>())
                    cap->headingUniform()->setFloat(cap->worldRotation());
                else if (auto* blade = node->as<WorldLitBlade>())
                    blade->headingUniform()->setFloat(blade->worldRotation());
            }
        }
    }
};

// The median frame of the pair, and of the same floor without machines: the difference is the
// machines' share of the arena frame.
void TwoDrawnMachines(benchmark::State& state)
{
    static auto* gui = new test_support::GuiApplicationEnvironment;
    gui->SetUp();
    const BotKind pairs[][2] = {{BotKind::kilnjaw, BotKind::sawbridge}, {BotKind::slagbar, BotKind::compass}};
    const BotKind* pair = pairs[state.range(0)];
    const bool turning = state.range(1);
    const int hideLitMetal = int(state.range(2));
    state.SetLabel(std::string(pair[0].rawValue()) + "+" + std::string(pair[1].rawValue()) +
                   (turning ? " turning" : " still") +
                   (hideLitMetal == 1   ? ", lit metal hidden"
                    : hideLitMetal == 2 ? ", covered plates hidden"
                                        : ""));
    render::Renderer renderer;
    gpu::RenderTarget target(1280, 800);
    auto& context = gpu::GpuContext::shared();

    // Runs three frames untimed, so that first-use costs stay out of the figures, and calls
    // finish() so that their work is not charged to the first timed frame. The median comes from a
    // sorted copy; for 60 frames it is element 30, the upper of the middle two.
    auto medianFrame = [&](ArenaPair& arena, std::vector<double>& frames, int count) {
        for (int i = 0; i < 3; ++i) {
            arena.advance(turning);
            renderer.render(*arena.scene, target);
        }
        context.finish();
        for (int i = 0; i < count; ++i) {
            auto began = std::chrono::steady_clock::now();
            arena.advance(turning);
            renderer.render(*arena.scene, target);
            context.finish();
            frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    };

    // Timed before the machines exist, with the renderer and target that the main loop uses, so
    // the two medians differ by the machines and not by the setup.
    ArenaPair empty(pair[0], pair[1], false);
    std::vector<double> emptyFrames;
    const double emptyMedian = medianFrame(empty, emptyFrames, 60);
    ArenaPair arena(pair[0], pair[1], true, hideLitMetal);
    std::vector<double> frames;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        arena.advance(turning);
        renderer.render(*arena.scene, target);
        // finish() lies inside the timed span, so the time spent waiting for the GPU belongs to
        // the frame.
        context.finish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        frames.push_back(seconds);
        // The benchmark is registered with UseManualTime(), so the library takes its time from
        // this call and each iteration has to make it.
        state.SetIterationTime(seconds);
    }
    // Sorting in place is fine once the loop is over. With 120 iterations the median is element 60
    // and the 90th percentile element 108.
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2] * 1000;
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10] * 1000;
    state.counters["empty_ms"] = emptyMedian * 1000;
    state.counters["machines_ms"] = (frames[frames.size() / 2] - emptyMedian) * 1000;
    // These figures describe the renderer's latest frame, which is the last one with machines
    // because the empty floor was rendered earlier.
    state.counters["items"] = renderer.lastFrame().items;
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
    state.counters["rasterised"] = renderer.lastFrame().shapesRasterised;
}
// The product gives four runs, both pairs still and turning with nothing hidden. The two extra
// runs repeat the first pair, still, with hiding modes 1 and 2.
BENCHMARK(TwoDrawnMachines)
    ->ArgsProduct({{0, 1}, {0, 1}, {0}})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->UseManualTime()
    ->Iterations(120)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
