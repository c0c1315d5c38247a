/*
 * Times a single WheelDrive step on its damaged and its healthy path, for two machines with
 * different numbers of wheels. The benchmark argument picks the machine, and both paths get the
 * same moving, turning step. The wheel list is built before the timed loop, so its allocation is
 * not measured.
 */
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Combat/WheelDrive.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace clanktide {
namespace {

// Kilnjaw carries the most wheels; brasscap the fewest.
BotKind machine(const benchmark::State& state)
{
    return state.range(0) ? BotKind::kilnjaw : BotKind::brasscap;
}

WheelDrive::Step turning(BotKind kind)
{
    return {kind, 1.5, 1.3, {140, -65}, 1.8, 0.9, 1, -3.5, 260, 2400, 1.0 / 120};
}

// Every wheel damaged one way or another, so each branch of the step is paid for.
std::vector<WheelDamageSnapshot> damage(BotKind kind)
{
    std::vector<WheelDamageSnapshot> wheels;
    const WheelCondition cycle[] = {WheelCondition::worn, WheelCondition::jammed, WheelCondition::healthy,
                                    WheelCondition::detached};
    // The conditions repeat after four wheels, so a machine with two gets just a worn and a jammed
    // one.
    std::size_t i = 0;
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(kind).wheels())
        wheels.push_back({wheel.id, 30, cycle[i++ % 4]});
    return wheels;
}

void BM_WheelDriveDamaged(benchmark::State& state)
{
    const BotKind kind = machine(state);
    const auto wheels = damage(kind);
    WheelDrive::Step step = turning(kind);
    for (auto _ : state) {
        // Makes the compiler assume the step may have changed, so it cannot work out the result
        // once and reuse it.
        benchmark::DoNotOptimize(step);
        benchmark::DoNotOptimize(WheelDrive::damaged(step, wheels));
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_WheelDriveDamaged)->Arg(0)->Arg(1);

void BM_WheelDriveHealthy(benchmark::State& state)
{
    const BotKind kind = machine(state);
    WheelDrive::Step step = turning(kind);
    for (auto _ : state) {
        benchmark::DoNotOptimize(step);
        benchmark::DoNotOptimize(WheelDrive::healthy(step));
    }
    state.SetLabel(std::string(kind.rawValue()));
}
BENCHMARK(BM_WheelDriveHealthy)->Arg(0)->Arg(1);

} // namespace
} // namespace clanktide
