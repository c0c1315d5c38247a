#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace clanktide;

namespace {

// A fresh list per call: the polygons of the result are its only allocations.
void weaponPolygons(benchmark::State& state, BotKind kind)
{
    const BotBlueprint& blueprint = *kind.blueprint();
    double phase = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(blueprint.weaponPolygons(phase));
        phase += 0.013;
    }
}

// A list kept across slices, as the contact search keeps it: no allocation after the first call.
void weaponPolygonsReused(benchmark::State& state, BotKind kind)
{
    const BotBlueprint& blueprint = *kind.blueprint();
    PolygonList polygons;
    double phase = 0;
    for (auto _ : state) {
        blueprint.weaponPolygons(phase, polygons);
        benchmark::DoNotOptimize(polygons.data());
        benchmark::ClobberMemory();
        phase += 0.013;
    }
}

const bool registered = [] {
    for (BotKind kind : BotKind::allCases()) {
        if (!kind.blueprint()) continue;
        const std::string name{kind.rawValue()};
        benchmark::RegisterBenchmark(("BotBlueprint.weaponPolygons/" + name).c_str(), weaponPolygons, kind);
        benchmark::RegisterBenchmark(("BotBlueprint.weaponPolygonsReused/" + name).c_str(),
                                     weaponPolygonsReused, kind);
    }
    return true;
}();

} // namespace
