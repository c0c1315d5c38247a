#include "ClanktideCore/Model/Combat/BotMaterial.hpp"

#include <benchmark/benchmark.h>

namespace clanktide {
namespace {

BotKind machine(const benchmark::State& state) { return BotKind::allCases()[std::size_t(state.range(0))]; }

WeaponPose pose(BotKind kind) { return {kind, {412.5, 288.25}, 0.7, 2.35, true, 1.5}; }

void everyMachine(benchmark::internal::Benchmark* b)
{
    for (std::size_t i = 0; i < BotKind::count; ++i)
        b->Arg(int(i));
}

// The body placed for a pose, into a list kept from slice to slice.
void BM_BotMaterialPlacedHulls(benchmark::State& state)
{
    const BotKind kind = machine(state);
    const PolygonList& hulls = BotMaterial::hulls(kind, BotMaterial::HullSet::body);
    PolygonList placed;
    for (auto _ : state) {
        BotMaterial::world(hulls, pose(kind), placed);
        benchmark::DoNotOptimize(placed.data());
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_BotMaterialPlacedHulls)->Apply(everyMachine);

// The uncovered weapon at the pose's phase, placed for the pose: what a sweep asks per step.
void BM_BotMaterialPlacedExposedWeapon(benchmark::State& state)
{
    const BotKind kind = machine(state);
    PolygonList weapon, exposed;
    for (auto _ : state) {
        const WeaponPose p = pose(kind);
        BotMaterial::weapon(kind, p.spin, weapon);
        BotMaterial::exposedMaterial(weapon, kind, nullptr, exposed);
        BotMaterial::world(exposed, p, exposed);
        benchmark::DoNotOptimize(exposed.data());
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_BotMaterialPlacedExposedWeapon)->Apply(everyMachine);

// The same with fresh result lists, as a caller that keeps nothing pays.
void BM_BotMaterialPlacedExposedWeaponFresh(benchmark::State& state)
{
    const BotKind kind = machine(state);
    for (auto _ : state) {
        const WeaponPose p = pose(kind);
        benchmark::DoNotOptimize(
            BotMaterial::world(BotMaterial::exposedMaterial(BotMaterial::weapon(kind, p.spin), kind), p));
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_BotMaterialPlacedExposedWeaponFresh)->Apply(everyMachine);

} // namespace
} // namespace clanktide
