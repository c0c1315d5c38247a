/*
 * Times how long machines take to draw, cold and with caches filled, and what a legacy wheel's
 * shadow costs to bake. Both machine benchmarks take an index into BotKind::allCases() as their
 * argument and label the result with the kind. ColdDraw forks for each pass and gets the time back
 * through a pipe, while WarmDraw draws in this process and adds the node counts from count().
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace clanktide;
using platform::geometry::Path;
using platform::scene::Node;
using platform::scene::NodePtr;

namespace {

// What the renderer faces for one drawn machine.
struct NodeCounts {
    // A shape with both a fill and a stroke shader adds one to shaded, so that number counts
    // nodes, not shaders.
    int nodes = 0, shapes = 0, sprites = 0, crops = 0, shaded = 0;
};

// Walks everything below root without counting root itself. A crop's mask is reached through
// maskNode() and walked like a child, so its nodes are in the totals too.
NodeCounts count(const Node& root)
{
    NodeCounts n;
    auto visit = [&n](auto& self, const Node& node) -> void {
        ++n.nodes;
        if (auto* shape = node.as<platform::scene::ShapeNode>()) {
            ++n.shapes;
            n.shaded += shape->fillShader() || shape->strokeShader();
        }
        if (auto* sprite = node.as<platform::scene::SpriteNode>()) {
            ++n.sprites;
            n.shaded += bool(sprite->shader());
        }
        if (auto* crop = node.as<platform::scene::CropNode>()) {
            ++n.crops;
            if (crop->maskNode()) self(self, *crop->maskNode());
        }
        for (const NodePtr& child : node.children())
            self(self, *child);
    };
    for (const NodePtr& child : root.children())
        visit(visit, *child);
    return n;
}

// The first draw of each machine in a process of its own, so nothing is cached yet.
void ColdDraw(benchmark::State& state)
{
    const BotKind kind = BotKind::allCases()[std::size_t(state.range(0))];
    state.SetLabel(std::string(kind.rawValue()));
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        // The child starts with a copy of this process's memory, and whatever it caches dies with
        // it, so one pass cannot warm the next.
        pid_t child = fork();
        if (child == 0) {
            // The clock runs inside the child, which keeps the cost of fork and pipe out of the
            // result.
            auto began = std::chrono::steady_clock::now();
            auto root = Node::make();
            MachineDrawing::draw(*root, kind, 1.5, std::nullopt);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            (void)!write(pipeEnds[1], &seconds, sizeof seconds);
            // _exit skips exit handlers and the flushing of buffers inherited from the parent,
            // which would otherwise print benchmark output twice.
            _exit(0);
        }
        double seconds = 0;
        (void)!read(pipeEnds[0], &seconds, sizeof seconds);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        waitpid(child, nullptr, 0);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(ColdDraw)->DenseRange(0, 14)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A machine drawn again once its textures, bakes and shadows are cached: what choosing a machine
// mid-fight costs. Reports the node counts the renderer will face.
void WarmDraw(benchmark::State& state)
{
    const BotKind kind = BotKind::allCases()[std::size_t(state.range(0))];
    state.SetLabel(std::string(kind.rawValue()));
    {
        // An untimed draw fills the caches before the first measured pass.
        auto root = Node::make();
        MachineDrawing::draw(*root, kind, 1.5, std::nullopt);
    }
    NodeCounts counts;
    for (auto _ : state) {
        auto root = Node::make();
        benchmark::DoNotOptimize(MachineDrawing::draw(*root, kind, 1.5, std::nullopt));
        // Counting and tearing down the tree stay outside the timing.
        state.PauseTiming();
        counts = count(*root);
        root.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = counts.nodes;
    state.counters["shapes"] = counts.shapes;
    state.counters["sprites"] = counts.sprites;
    state.counters["crops"] = counts.crops;
    state.counters["shaded"] = counts.shaded;
}
BENCHMARK(WarmDraw)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond);

// A legacy wheel's contact shadow baked for every wheel, against the drawing's cached one.
void LegacyWheelShadowBaked(benchmark::State& state)
{
    // D is 30 here, so the ellipse is 24 by 16.5 around the origin and the last argument is 4.5,
    // above its floor of 2.
    const double d = 1.5, D = 2 * 10 * d;
    for (auto _ : state)
        benchmark::DoNotOptimize(MetalFace::shadowSprite(
            Path::ellipse({-0.4 * D, -0.275 * D, 0.8 * D, 0.55 * D}), 0.45, std::max(3 * d, 2.0)));
}
BENCHMARK(LegacyWheelShadowBaked)->Unit(benchmark::kMicrosecond);

void LegacyWheelWithCachedShadow(benchmark::State& state)
{
    for (auto _ : state) {
        auto root = Node::make();
        // Each pass builds a drawing and a whole wheel of 30, not just a shadow, so the two wheel
        // benchmarks do not time equal work.
        MachineDrawing drawing(*root, BotKind::slagbar, 1.5, std::nullopt);
        drawing.addWheel(30, {-45, 27});
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(LegacyWheelWithCachedShadow)->Unit(benchmark::kMicrosecond);

} // namespace
