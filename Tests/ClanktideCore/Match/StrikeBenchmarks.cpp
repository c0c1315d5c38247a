/*
 * Times the strike checks and the accepted motion of a match over seeded busy fights and reports
 * both as benchmark counters. Each benchmark plays its pairing twice with the same seed, once with
 * its shortcut on and once with it off. During a fight a step observer and the shared strike timer
 * gather seconds, and the per-slice callback turns them into samples whose quantiles are shown in
 * microseconds. The timer and the switches outlast a fight, so both are set back after use.
 */
#include "BusyFight.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/StrikeBroadPhase.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "SliceStatistics.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace clanktide;

namespace {

using testing::Clock;
using testing::quantile;
using testing::seconds;

struct SliceFigures {
    std::vector<double> strikes, motion;
    double worstStrike = 0;
    double worstAt = 0;
    int withinReach = 0;
    int slices = 0;
};

// Takes the longer of the two reaches, so a slice counts as soon as either machine's weapon circle
// could touch the other's target circle. A distance equal to the reach still counts.
bool withinReach(const Match& m)
{
    const BotNode& p = m.player();
    const BotNode& r = m.opponent();
    const double d = std::hypot(p.position().x - r.position().x, p.position().y - r.position().y);
    auto reach = [&](const BotNode& a, CombatantSlot other) {
        return a.detail() * BotMaterial::weaponBounds(a.kind()).radius +
               combatGeometry(m, other).targetRadius * m.bot(other).detail();
    };
    return d <= std::max(reach(p, CombatantSlot::opponent), reach(r, CombatantSlot::player));
}

// One seeded 20 s busy fight, every slice's strike checks and accepted motion timed apart.
SliceFigures fight(BotKind player, BotKind rival, std::uint64_t seed)
{
    SliceFigures figures;
    StrikeTiming& timing = strikeTiming();
    Clock::time_point motionStart;
    bool inMotion = false;
    double motionSeconds = 0, strikeAtMotionStart = 0;
    std::function<void(FightStep)> observer = [&](FightStep step) {
        const Clock::time_point now = Clock::now();
        if (inMotion) {
            // Strike time that accrues inside the motion interval is taken out, so it isn't
            // counted in both figures. If 50 µs pass while the strike timer grows by 20, motion
            // gains 30.
            motionSeconds += seconds(now - motionStart) - (timing.seconds - strikeAtMotionStart);
            inMotion = false;
        }
        if (step == FightStep::acceptedMotion) {
            inMotion = true;
            motionStart = now;
            strikeAtMotionStart = timing.seconds;
        }
    };
    bool observed = false;
    timing.timed = true;
    testing::busyFight(player, rival, 20, seed, [&](HeadlessMatch& run) {
        if (!observed) {
            // The first callback only installs the observer and zeroes the sums, so nothing from
            // before that enters a sample. The match is given a pointer to a local, which must
            // stay alive while the fight steps.
            run.match().stepObserver = &observer;
            observed = true;
            timing.seconds = 0;
            motionSeconds = 0;
            return;
        }
        figures.strikes.push_back(timing.seconds);
        figures.motion.push_back(motionSeconds);
        if (timing.seconds > figures.worstStrike) {
            figures.worstStrike = timing.seconds;
            figures.worstAt = run.match().state.match.simTime;
        }
        figures.withinReach += withinReach(run.match());
        ++figures.slices;
        timing.seconds = 0;
        motionSeconds = 0;
    });
    timing.timed = false;
    return figures;
}

void strikeResolution(benchmark::State& state)
{
    const auto& [player, rival] = testing::busyPairings()[std::size_t(state.range(0))];
    SliceFigures on, off;
    for (auto _ : state) {
        on = fight(player, rival, 5);
        // The switch must be on again before another benchmark runs, or that one's "on" fight
        // would be measured without the shortcut.
        StrikeBroadPhase::setEnabled(false);
        off = fight(player, rival, 5);
        StrikeBroadPhase::setEnabled(true);
    }
    state.SetLabel(std::string(player.rawValue()) + "-" + std::string(rival.rawValue()));
    // With 600 of 2400 slices in reach this gives 25; the floor of 1 avoids dividing by zero when
    // no slice was recorded.
    state.counters["reach_share_pct"] = 100.0 * on.withinReach / std::max(on.slices, 1);
    state.counters["median_us"] = quantile(on.strikes, 0.5) * 1e6;
    state.counters["p99_us"] = quantile(on.strikes, 0.99) * 1e6;
    state.counters["worst_us"] = on.worstStrike * 1e6;
    state.counters["worst_at_s"] = on.worstAt;
    state.counters["off_median_us"] = quantile(off.strikes, 0.5) * 1e6;
    state.counters["off_p99_us"] = quantile(off.strikes, 0.99) * 1e6;
    state.counters["off_worst_us"] = off.worstStrike * 1e6;
}

void acceptedMotion(benchmark::State& state)
{
    const auto& [player, rival] = testing::busyPairings()[std::size_t(state.range(0))];
    SliceFigures on, off;
    for (auto _ : state) {
        on = fight(player, rival, 5);
        setAcceptedMotionShortcuts(false);
        off = fight(player, rival, 5);
        setAcceptedMotionShortcuts(true);
    }
    state.SetLabel(std::string(player.rawValue()) + "-" + std::string(rival.rawValue()));
    state.counters["median_us"] = quantile(on.motion, 0.5) * 1e6;
    state.counters["p99_us"] = quantile(on.motion, 0.99) * 1e6;
    state.counters["literal_median_us"] = quantile(off.motion, 0.5) * 1e6;
    state.counters["literal_p99_us"] = quantile(off.motion, 0.99) * 1e6;
}

} // namespace

// The range includes both ends, so the pairing table needs at least five entries. The library's
// own time covers both fights together; the counters tell them apart.
BENCHMARK(strikeResolution)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(acceptedMotion)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
