/*
 * Times the flame cut on three heavy blocker layouts, once through FlameWeapon::exposed and once
 * through the literal cut. The benchmark argument picks the layout, whose name becomes the label,
 * and the piece count of the last pass is reported next to the time.
 */
#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"

#include "FlameWeaponSupport.hpp"

#include <benchmark/benchmark.h>

namespace clanktide {
namespace {

using namespace flames;

const FlameCase& worstCase(const benchmark::State& state)
{
    // Built on first use and kept, so the references handed out stay valid and later runs skip the
    // setup.
    static const FlameCase cases[] = {twoEllipses(), sawCircle(), furnitureAndDebris()};
    return cases[state.range(0)];
}

void everyWorstCase(benchmark::internal::Benchmark* b)
{
    // The bound must match the number of cases, since the argument indexes that array unchecked.
    for (int i = 0; i < 3; ++i)
        b->Arg(i);
}

// What a burning flame costs per slice, into a list kept from slice to slice.
void BM_FlameExposed(benchmark::State& state)
{
    const FlameCase& c = worstCase(state);
    const BotFlamePort& port = portOf(c.pose.kind);
    PolygonList flame;
    for (auto _ : state) {
        FlameWeapon::exposed(port, c.pose, c.blockers, flame);
        benchmark::DoNotOptimize(flame.data());
    }
    state.counters["pieces"] = double(flame.size());
    state.SetLabel(c.name);
}
BENCHMARK(BM_FlameExposed)->Apply(everyWorstCase)->Unit(benchmark::kMicrosecond);

// The literal cut of the same cases, for comparison.
void BM_FlameExposedLiteral(benchmark::State& state)
{
    const FlameCase& c = worstCase(state);
    const BotFlamePort& port = portOf(c.pose.kind);
    std::size_t pieces = 0;
    for (auto _ : state) {
        // Each pass builds a new result, so its allocations are part of the measured time.
        const LiteralFlame flame = literalExposed(port, c.pose, c.blockers);
        pieces = flame.pieces.size();
        benchmark::DoNotOptimize(flame.pieces.data());
    }
    state.counters["pieces"] = double(pieces);
    state.SetLabel(c.name);
}
BENCHMARK(BM_FlameExposedLiteral)->Apply(everyWorstCase)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace clanktide
