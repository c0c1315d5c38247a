/*
 * Times scene graph work with Google Benchmark: building a draw list, finding a node by name,
 * advancing actions, and measuring a relabelled label. The tree benchmarks each build their own
 * copy of the same synthetic scene before the timed loop, so the setup is not timed and one
 * benchmark's changes don't reach another. Counters are set after the loop and report the size of
 * the work beside the time.
 */
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/DrawList.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace platform::scene;
using platform::geometry::Path;
using platform::graphics::Color;

namespace {

// About the shape of a match: 40 machine-like groups of 50 nodes (plain containers, shapes,
// sprites, one crop each), turned, scaled and layered by z: 2,001 nodes in all.
std::shared_ptr<Scene> matchLikeScene()
{
    auto scene = Scene::make({1280, 800});
    for (int g = 0; g < 40; ++g) {
        auto machine = Node::make();
        machine->setName("machine-" + std::to_string(g));
        machine->setPosition({30.0 * g, 20.0 * (g % 7)});
        machine->setZRotation(0.1 * g);
        machine->setZPosition(g % 5);
        machine->setScale(1.5);
        scene->addChild(machine);
        auto crop = CropNode::make();
        crop->setName("hit-presentation");
        // Far above the parts, whose z runs from 0 to 1.0.
        crop->setZPosition(40);
        crop->setMaskNode(ShapeNode::make(Path::circle({0, 0}, 20)));
        machine->addChild(crop);
        for (int i = 0; i < 48; ++i) {
            NodePtr node;
            if (i % 3 == 0) {
                node = ShapeNode::make(Path::rect({-4, -4, 8, 8}));
            } else if (i % 3 == 1) {
                node = SpriteNode::make(Color::white(), {6, 6});
            } else {
                node = Node::make();
            }
            node->setName("part-" + std::to_string(i));
            node->setPosition({i * 0.5, -i * 0.25});
            node->setZRotation(0.05 * i);
            // Multiplying by 7 modulo 11 scrambles z against insertion order: parts 0, 1, 2, 3 get
            // 0, 0.7, 0.3, 1.0, so child order is not already z order.
            node->setZPosition((i * 7) % 11 * 0.1);
            (i % 6 == 0 ? static_cast<Node&>(*crop) : *machine).addChild(node);
        }
    }
    return scene;
}

int countNodes(const Node& n)
{
    // Starts at 1 for the node itself, so a leaf gives 1 and the scene is included in its own
    // total.
    int count = 1;
    for (const auto& c : n.children())
        count += countNodes(*c);
    return count;
}

void drawListOf2000Nodes(benchmark::State& state)
{
    auto scene = matchLikeScene();
    DrawList list;
    for (auto _ : state) {
        list.build(*scene);
        benchmark::DoNotOptimize(list.items().data());
    }
    state.counters["nodes"] = countNodes(*scene);
    state.counters["items"] = static_cast<double>(list.items().size());
}
BENCHMARK(drawListOf2000Nodes)->Unit(benchmark::kMicrosecond);

void recursiveNameSearchIn2000Nodes(benchmark::State& state)
{
    auto scene = matchLikeScene();
    // The last node in search order: the search visits the whole tree.
    auto target = Node::make();
    target->setName("wedge");
    scene->children().back()->addChild(target);
    for (auto _ : state) {
        // The leading // asks for a search at any depth; the target sits two levels below the
        // scene.
        NodePtr found = scene->childNode("//wedge");
        benchmark::DoNotOptimize(found.get());
    }
}
BENCHMARK(recursiveNameSearchIn2000Nodes)->Unit(benchmark::kMicrosecond);

void fiveHundredRunningActionsPerFrame(benchmark::State& state)
{
    auto scene = matchLikeScene();
    int running = 0;
    scene->enumerateChildNodes("//part-*", [&](Node& node) {
        // 1,920 parts match the pattern, so the limit is reached; testing it before run() gives
        // exactly 500 actions.
        if (running == 500) return false;
        // Moves 4 right, then 4 back, so endless repetition doesn't let the parts drift.
        node.run(Action::repeatForever(
            Action::sequence({Action::moveBy({4, 0}, 0.5).withTimingMode(TimingMode::easeInEaseOut),
                              Action::moveBy({-4, 0}, 0.5)})));
        ++running;
        return true;
    });
    for (auto _ : state)
        scene->evaluateActions(1.0 / 120);
    state.counters["actions"] = running;
}
BENCHMARK(fiveHundredRunningActionsPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The match clock relabels itself once a second; HUD plates more often.
void relabelAndMeasure(benchmark::State& state)
{
    auto label = LabelNode::make("CLANKTIDE");
    label->setFontSize(22);
    int n = 0;
    for (auto _ : state) {
        // The text runs through "0" to "119" and differs from the one before, so a measurement of
        // the previous text can't serve for this one.
        label->setText(std::to_string(n++ % 120));
        benchmark::DoNotOptimize(label->contentBounds());
    }
}
BENCHMARK(relabelAndMeasure)->Unit(benchmark::kMicrosecond);

} // namespace
