/*
 * Measures what live special gear costs per 1/120 s slice, and what one more hole costs in a melt
 * shell that already has twelve. The gear benchmark sets up a fresh round in each iteration, fires
 * the player's special once and times every following slice by itself. Its counters hold the
 * per-slice figures, while the time the library reports covers the whole iteration with its setup.
 */
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "ClanktideCore/Match/SpecialGear.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "Support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace clanktide;

namespace {

constexpr double slice = 1.0 / 120;

// One gear with the standing place it needs. The gap is measured upwards from the player, so a
// negative one puts the rival below, and onBlade makes it unused.
struct GearCase {
    BotKind kind;
    double gap;
    // Slices timed after the firing, inside the effect's life.
    int slices;
    // The rival stands on the saw's blade instead.
    bool onBlade = false;
};

// One gear's effect live, slice by slice: the median and the worst slice, and what a slice
// allocates beyond the firing.
void BM_UpdateSpecials(benchmark::State& state, GearCase c)
{
    HeadlessMatch::Options options;
    options.viewSize = {1200, 800};
    options.rival = BotKind::rivet;
    options.countdown = false;
    HeadlessMatch run(options);
    Match& m = run.match();
    std::vector<double> micros;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Adopting and resetting in each iteration clears the cooldown and the damage of the last
        // one, so the special can fire again.
        adopt(m, c.kind, CombatantSlot::player);
        resetSim(m, false);
        m.player().setPosition({610, 390});
        m.player().setZRotation(0);
        const double gap = c.onBlade ? 0.84 * m.player().touchReach() : c.gap;
        m.opponent().setPosition({610, 390 + gap});
        m.opponent().setZRotation(0);
        // The poses are captured after the moves, so that combat sees the new places.
        captureCombatPose(m, CombatantSlot::player);
        captureCombatPose(m, CombatantSlot::opponent);
        // The rival never fires: only the player's gear is measured.
        m.state.match.aiSpecialReadyAt = 1e9;
        startSpecial(m, CombatantSlot::player);
        // Read after the firing, so what startSpecial allocates is left out.
        const std::size_t before = test_support::allocationCount();
        for (int i = 0; i < c.slices; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // No frame loop runs here, so the clock is moved by hand; without that the timed
            // effects would stand still in match time.
            m.state.match.simTime += slice;
            updateSpecials(m, slice);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        allocations += test_support::allocationCount() - before;
    }
    // Sorting lets the shares be read by index: of 1000 samples the median is entry 500 and the
    // 99th percentile entry 990.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["worst_us"] = micros.back();
    state.counters["allocs_per_slice"] = double(allocations) / double(micros.size());
}

// A thirteenth hole and on: every punch redraws the whole stencil with twelve holes.
void BM_MeltShellPunch(benchmark::State& state)
{
    auto world = platform::scene::Node::make();
    auto bot = BotNode::make(BotKind::rivet, 1.5, false);
    world->addChild(bot);
    auto shell = MeltShell::wrap(*bot, *world);
    for (int i = 0; i < 12; ++i)
        shell->punch({-40.0 + 7 * i, -30.0 + 5 * i}, 3 + i % 3);
    int i = 0;
    for (auto _ : state) {
        // Walks the same twelve places again, from (-40, -30) to (37, 25), with radii of 3 to 5.
        shell->punch({-40.0 + 7 * (i % 12), -30.0 + 5 * (i % 12)}, 3 + i % 3);
        ++i;
    }
}

} // namespace

// 60 slices are 0.5 s, so missiles at 510 a second cover 255 of the 700 and are still in flight at
// the end.
BENCHMARK_CAPTURE(BM_UpdateSpecials, missiles, GearCase{BotKind::slagbar, 700, 60})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateSpecials, shock, GearCase{BotKind::brasscap, 150, 60})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateSpecials, laser, GearCase{BotKind::razorwake, 160, 170})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateSpecials, slick, GearCase{BotKind::wedge, -45, 900})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UpdateSpecials, saw, GearCase{BotKind::sawbridge, 0, 480, true})
    ->Unit(benchmark::kMicrosecond);
// 1400 slices are about 11.7 s of hunting, most of it spent close to the rival.
BENCHMARK_CAPTURE(BM_UpdateSpecials, drone, GearCase{BotKind::kilnjaw, 195, 1400})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeltShellPunch)->Unit(benchmark::kMicrosecond);
