/*
 * Times BotNode with Google Benchmark: building a machine cold and warm, stepping one or two
 * machines through a slice, and single costs such as a detachment, a hit flash and a settings
 * read. Machines and snapshots are readied before the timed loop, so where a benchmark times a
 * step, only that step and the moves it needs are measured. The slice benchmarks also read a
 * shared allocation counter before and after the loop and report the difference per iteration.
 * BuildCold is registered ahead of the others because their builds would fill the caches it must
 * find empty.
 */
#include "BotNodeTestSupport.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "Platform/Storage/UserDefaults.hpp"
#include "Support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

using namespace clanktide;
using platform::geometry::Point;

namespace {

constexpr double slice = 1.0 / 120;

// Takes the tests' healthy snapshot and sets the host and port flags, which that helper leaves at
// their defaults, so a machine with a port is stepped with it attached and working.
CombatantSystemsSnapshot snapshotOf(const BotNode& node)
{
    CombatantSystemsSnapshot s = botnode_test::snapshotOf(node);
    s.hostAttached = s.portAttached = s.portOperable = true;
    return s;
}

// The machine with the most nodes among the blueprints, and the one after it.
std::pair<BotKind, BotKind> heaviestBlueprints()
{
    auto count = [](const platform::scene::Node& root) {
        std::size_t n = 0;
        // The comma expression counts the node and then returns true whatever the count, so the
        // walk gets the same answer at each node.
        root.enumerateChildNodes("//*", [&](platform::scene::Node&) { return ++n, true; });
        return n;
    };
    std::vector<std::pair<std::size_t, BotKind>> sizes;
    for (BotKind kind : BotKind::allCases())
        if (kind.blueprint()) sizes.push_back({count(*BotNode::make(kind, 1.5, true)), kind});
    // Sorting through reverse iterators puts the largest count first. Equal counts fall back on
    // the order of BotKind, and reading sizes[1] needs at least two kinds with a blueprint.
    std::sort(sizes.rbegin(), sizes.rend());
    return {sizes[0].second, sizes[1].second};
}

// Every machine once, in a process where none has been built: the first build pays for its
// textures, bakes and shadows.
void BuildCold(benchmark::State& state)
{
    // The flag outlives the call, so a repeated run in the same process reports an error instead
    // of passing off warm builds as cold ones.
    static bool done = false;
    for (auto _ : state) {
        if (done) {
            state.SkipWithError("cold builds run once per process");
            break;
        }
        // The first build also decodes the armour atlases and draws the process-wide textures;
        // the worst of the others is what a machine of its own costs.
        double first = 0, worst = 0;
        BotKind worstKind = BotKind::kilnjaw;
        for (BotKind kind : BotKind::allCases()) {
            const auto began = std::chrono::steady_clock::now();
            // The returned pointer is a temporary that dies at the end of this statement, so the
            // measured time covers tearing the machine down as well as building it.
            benchmark::DoNotOptimize(BotNode::make(kind, 1.5, true));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            // Kilnjaw's time counts as the first build only as long as kilnjaw leads allCases().
            // If another kind led, the shared start-up cost would land in worst_other_ms.
            if (kind == BotKind::kilnjaw)
                first = ms;
            else if (ms > worst)
                worst = ms, worstKind = kind;
        }
        done = true;
        state.counters["first_ms"] = first;
        state.counters["worst_other_ms"] = worst;
        state.SetLabel("first kilnjaw, worst other " + std::string(worstKind.rawValue()));
    }
}
// One fixed iteration is needed: left to choose its own count, the framework would enter the loop
// again and meet the done flag.
BENCHMARK(BuildCold)->Iterations(1)->Unit(benchmark::kMillisecond);

// One slice of presentation for both arena machines: weapon step, unchanged mechanics and the
// presentation step, while both drive, turn and spin.
void PairSlice(benchmark::State& state)
{
    // Argument 0 pairs kilnjaw with slagbar. Argument 1 builds each blueprint machine to find the
    // two largest, which happens before timing starts.
    const auto [first, second] = state.range(0) == 0
                                     ? std::pair<BotKind, BotKind>{BotKind::kilnjaw, BotKind::slagbar}
                                     : heaviestBlueprints();
    state.SetLabel(std::string(first.rawValue()) + "+" + std::string(second.rawValue()));
    auto a = BotNode::make(first, 1.5, true), b = BotNode::make(second, 1.5, false);
    a->setPosition({420, 400});
    b->setPosition({860, 400});
    // The snapshots are taken once and passed again in each slice, so applyMechanics is timed on
    // input that does not change.
    const CombatantSystemsSnapshot sa = snapshotOf(*a), sb = snapshotOf(*b);
    a->attacking = b->attacking = true;
    int frame = 0;
    auto run = [&] {
        ++frame;
        for (BotNode* node : {a.get(), b.get()}) {
            node->setPosition({node->position().x + 0.8, node->position().y + 0.3});
            node->setZRotation(node->zRotation() + 0.01);
            node->tickAttack(slice, true, 1);
        }
        a->applyMechanics(sa, 1);
        b->applyMechanics(sb, 1);
        a->advance(slice);
        b->advance(slice);
    };
    // 240 slices of 1/120 s are two seconds of warm-up. Kilnjaw charges in about 0.54 s and
    // slagbar in about 0.76 s, so both motors run at full charge before allocations are counted.
    for (int i = 0; i < 240; ++i)
        run();
    const std::size_t before = test_support::allocationCount();
    for (auto _ : state)
        run();
    state.counters["allocs_per_slice"] =
        benchmark::Counter(double(test_support::allocationCount() - before) / double(state.iterations()));
}
BENCHMARK(PairSlice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The parts of a slice for one machine.
void OneMachine(benchmark::State& state)
{
    const BotKind kinds[] = {BotKind::kilnjaw, BotKind::slagbar, BotKind::compass, BotKind::jackknife};
    const BotKind kind = kinds[state.range(0)];
    const int part = int(state.range(1));
    const char* parts[] = {"tickAttack", "applyMechanics unchanged", "advance"};
    state.SetLabel(std::string(kind.rawValue()) + " " + parts[part]);
    auto node = BotNode::make(kind, 1.5, true);
    const CombatantSystemsSnapshot s = snapshotOf(*node);
    node->attacking = true;
    // This first call takes in the snapshot before counting begins, so case 1 measures repeats of
    // a known state.
    node->applyMechanics(s, 1);
    double h = 0;
    const std::size_t before = test_support::allocationCount();
    for (auto _ : state) {
        switch (part) {
        case 0:
            node->tickAttack(slice, true, 1);
            break;
        case 1:
            node->applyMechanics(s, 1);
            break;
        default:
            // The machine turns 0.01 rad and moves 0.8 points before each advance, so there is
            // motion to present. The two setters are part of the measured time.
            h += 0.01;
            node->setZRotation(h);
            node->setPosition({node->position().x + 0.8, 400});
            node->advance(slice);
        }
    }
    state.counters["allocs"] =
        benchmark::Counter(double(test_support::allocationCount() - before) / double(state.iterations()));
}
BENCHMARK(OneMachine)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// Building the largest machine with every texture, bake and shadow already cached.
void BuildWarm(benchmark::State& state)
{
    const BotKind kind = state.range(0) ? heaviestBlueprints().first : BotKind{BotKind::kilnjaw};
    state.SetLabel(std::string(kind.rawValue()));
    // This discarded build fills the caches for the chosen kind, and the loop then measures
    // construction alone.
    BotNode::make(kind, 1.5, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(BotNode::make(kind, 1.5, true));
}
BENCHMARK(BuildWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A newly detached component: part nodes hidden, the union re-masked, shield paths rebuilt.
void NewDetachment(benchmark::State& state)
{
    auto node = BotNode::make(BotKind::compass, 1.5, true);
    CombatantSystemsSnapshot healthy = snapshotOf(*node), broken = healthy;
    broken.detachedComponentIDs = {BotDamageGeometry::of(BotKind::compass).primary().id,
                                   node->treadRigs().front().id};
    bool flip = false;
    for (auto _ : state) {
        // The snapshots alternate, starting with the broken one, so the reported time is the mean
        // of a detachment and a restoration. Passing the broken one twice running would time an
        // unchanged state.
        flip = !flip;
        node->applyMechanics(flip ? broken : healthy, 1);
    }
}
BENCHMARK(NewDetachment)->Unit(benchmark::kMicrosecond);

void HitFlashWithPoint(benchmark::State& state)
{
    auto node = BotNode::make(BotKind::slagbar, 1.5, true);
    node->setPosition({400, 300});
    double hp = 100;
    for (auto _ : state) {
        // Hit points run 99, 98 and so on down to 5, then jump back to 100, so they never reach
        // zero however many iterations run.
        hp = hp > 5 ? hp - 1 : 100;
        node->hp = hp;
        node->showHitFlash(Point{410, 320}, platform::geometry::Vector{0, -1}, 1, 3.0);
    }
}
BENCHMARK(HitFlashWithPoint)->Unit(benchmark::kMicrosecond);

void GraphicsQualitySelected(benchmark::State& state)
{
    // The process number in the folder name keeps two runs at the same time from sharing or
    // deleting each other's store.
    const auto folder =
        std::filesystem::temp_directory_path() / ("clanktide-quality-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner scope ends the store's life before remove_all deletes the folder beneath it.
        platform::storage::UserDefaults store("quality-bench", folder);
        GraphicsQuality::setSelected(GraphicsQuality::high, store);
        for (auto _ : state)
            benchmark::DoNotOptimize(GraphicsQuality::selected(store));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(GraphicsQualitySelected)->Unit(benchmark::kMicrosecond);

} // namespace
