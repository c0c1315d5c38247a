/*
 * Times two calls on a headless match that starts without a countdown: building a HUD snapshot
 * from a crowded state, and relocating the pickup. Each match is built once before the timed loop,
 * so setup stays out of the figures.
 */
#include "ClanktideCore/Match/DesktopPickups.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/HeadlessMatch.hpp"

#include <benchmark/benchmark.h>

using namespace clanktide;

namespace {

// A snapshot with a full event list and every text line present.
void BM_HUDSnapshotFull(benchmark::State& state)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    HeadlessMatch run(options);
    Match& m = run.match();
    for (int i = 0; i < 64; ++i)
        emitHUD(m, HUDMechanicsEventKind::wheelFailed, CombatantSlot::opponent, "wheel-left-front",
                platform::geometry::Point{100, 200});
    m.state.input.primaryLatched = true;
    // Both deadlines count from simTime, and no frame runs in the loop, so they stay 3 s and 2 s
    // ahead however many iterations are timed.
    m.condition(CombatantSlot::player).ready = m.state.match.simTime + 3;
    m.condition(CombatantSlot::opponent).off = m.state.match.simTime + 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(hudSnapshot(m));
}

void BM_RelocatePickup(benchmark::State& state)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    HeadlessMatch run(options);
    for (auto _ : state)
        relocatePickup(run.match());
}

} // namespace

BENCHMARK(BM_HUDSnapshotFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelocatePickup)->Unit(benchmark::kMicrosecond);
