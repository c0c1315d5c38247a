#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <benchmark/benchmark.h>

namespace clanktide {
namespace {

void everyMachine(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < BotKind::count; ++i)
        b->Arg(int(i));
}

// The targets of a whole machine: what every hit test of a slice asks for.
void BM_ComponentMaterialTargets(benchmark::State& state)
{
    const BotKind kind = BotKind::allCases()[std::size_t(state.range(0))];
    const CombatantSystemsState systems(kind);
    for (auto _ : state) {
        std::vector<DamageMaterial> targets = ComponentMaterial::targets(systems);
        benchmark::DoNotOptimize(targets.data());
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_ComponentMaterialTargets)->Apply(everyMachine);

// A damaged machine: a wheel and the flame host gone change the cut of every tyre.
void BM_ComponentMaterialTargetsDamaged(benchmark::State& state)
{
    CombatantSystemsState systems(BotKind::compass);
    systems.accept("compass.wheel.1", 80, 0);
    systems.accept("compass.armor.deck-left", 60, 0);
    for (auto _ : state) {
        std::vector<DamageMaterial> targets = ComponentMaterial::targets(systems);
        benchmark::DoNotOptimize(targets.data());
    }
}
BENCHMARK(BM_ComponentMaterialTargetsDamaged);

} // namespace
} // namespace clanktide
