#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <benchmark/benchmark.h>

namespace clanktide {
namespace {

using platform::geometry::Point;

WeaponPose at(BotKind kind, Point origin, double spin, double heading = 0)
{
    return {kind, origin, heading, spin, true, 1.5};
}

// A defender facing the attacker, `gap` ahead of the attacker's nose.
WeaponPose defenderAt(BotKind kind, double gap) { return at(kind, {0, gap}, 0, 3.0); }

// The nearest gap, scanning inwards, at which the step first cuts the defender.
double touchingGap(const WeaponPose& from, const WeaponPose& to, BotKind defender,
                   const std::vector<DamageMaterial>& targets)
{
    for (double gap = 200; gap > 0; gap -= 0.25) {
        const WeaponPose d = defenderAt(defender, gap);
        if (WeaponHit::sweepContact(from, to, d, d, &targets)) return gap;
    }
    return 0;
}

struct Strike {
    BotKind attacker;
    BotKind defender;
    double spinFrom, spinTo;
};

// One slice of a spinner closing on a defender and biting into it partway through.
void BM_SweepContactStrike(benchmark::State& state)
{
    const Strike strikes[] = {
        {BotKind::razorwake, BotKind::compass, 10.0, 10.5},
        {BotKind::kilnjaw, BotKind::splitjaw, 4.0, 4.6},
        {BotKind::triarch, BotKind::kilnjaw, 2.0, 2.4},
    };
    const Strike& strike = strikes[state.range(0)];
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(strike.defender));
    const PolygonList occlusion = ComponentMaterial::occlusion(CombatantSystemsState(strike.attacker));
    const WeaponPose from = at(strike.attacker, {0, 0}, strike.spinFrom);
    const WeaponPose to = at(strike.attacker, {0, 2.5}, strike.spinTo);
    const WeaponPose defender =
        defenderAt(strike.defender, touchingGap(from, to, strike.defender, targets) - 0.1);
    std::optional<WeaponContact> hit;
    for (auto _ : state) {
        hit = WeaponHit::sweepContact(from, to, defender, defender, &targets, &occlusion);
        benchmark::DoNotOptimize(hit);
    }
    state.SetLabel(std::string(strike.attacker.rawValue()) + " on " +
                   std::string(strike.defender.rawValue()) +
                   (hit ? " at " + std::to_string(hit->fraction) : " missed"));
}
BENCHMARK(BM_SweepContactStrike)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same slice with the defender well out of reach.
void BM_SweepContactMiss(benchmark::State& state)
{
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::compass));
    const WeaponPose from = at(BotKind::razorwake, {0, 0}, 10.0);
    const WeaponPose to = at(BotKind::razorwake, {0, 2.5}, 10.5);
    const WeaponPose defender = defenderAt(BotKind::compass, 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(WeaponHit::sweepContact(from, to, defender, defender, &targets));
}
BENCHMARK(BM_SweepContactMiss)->Unit(benchmark::kMicrosecond);

// The worst case: a stroke weapon pressed into the defender while outside its window, the machines
// creeping, so the march crawls the whole step at its smallest advance. With the phase rising the
// material is rebuilt at every sample; with it held, it is fixed.
void BM_SweepContactRestingNotLive(benchmark::State& state)
{
    const bool rising = state.range(0) == 1;
    const std::vector<DamageMaterial> targets =
        ComponentMaterial::targets(CombatantSystemsState(BotKind::rivet));
    const WeaponPose liveFrom = at(BotKind::jackknife, {0, 0}, 0.4);
    const WeaponPose liveTo = at(BotKind::jackknife, {0, 2.5}, 0.4);
    const double gap = touchingGap(liveFrom, liveTo, BotKind::rivet, targets) - 6;
    const WeaponPose from = at(BotKind::jackknife, {0, 0}, 0.70);
    const WeaponPose to = at(BotKind::jackknife, {0, 0.01}, rising ? 0.72 : 0.70);
    const WeaponPose defender = defenderAt(BotKind::rivet, gap);
    for (auto _ : state)
        benchmark::DoNotOptimize(WeaponHit::sweepContact(from, to, defender, defender, &targets));
    state.SetLabel(rising ? "phase rising" : "phase held");
}
BENCHMARK(BM_SweepContactRestingNotLive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace clanktide
