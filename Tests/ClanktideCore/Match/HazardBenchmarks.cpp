/*
 * Measures what flames and arena hazards cost per slice, either on recorded fights replayed pose
 * by pose or on machines held in contact. A steady clock is read right around the update calls, so
 * replaying and resetting stay out of the samples, which are then reduced to medians and other
 * counters. Flames are timed through both updateFlames and updateFlamesInFull on the same setups,
 * so the two can be compared. The time the benchmark library itself reports includes the untimed
 * setup, so the counters are the figures to read.
 */
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaHazards.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "FightPoses.hpp"
#include "Platform/Shell/KeyCodes.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace clanktide;
using clanktide::testing::FightPose;
using clanktide::testing::recordFight;
using clanktide::testing::replay;
using platform::geometry::Point;

namespace {

using Clock = std::chrono::steady_clock;
// Used both as the step handed to the updates and as the advance of simTime, so the two must stay
// equal.
constexpr double slice = 1.0 / 120;

// Takes a copy so that sorting leaves the caller's samples in order. An empty list gives 0, and an
// even count gives the upper of the two middle values: for 4 samples, index 2.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

HeadlessMatch::Options pairing(BotKind a, BotKind b)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    options.player = a;
    options.rival = b;
    return options;
}

// True if at least one flame has emitted for some time. Entries may be empty, so each is tested
// before it is read.
bool burning(const Match& m)
{
    for (const auto& flame : m.state.combat.flames)
        if (flame && flame->emittedSeconds > 0) return true;
    return false;
}

// Flames per slice over recorded fights, split by whether anything burned.
void flamesOnFights(benchmark::State& state, bool inFull)
{
    const std::pair<BotKind, BotKind> pairings[] = {{BotKind::compass, BotKind::rivet},
                                                    {BotKind::splitjaw, BotKind::kilnjaw},
                                                    {BotKind::kilnjaw, BotKind::splitjaw},
                                                    {BotKind::kilnjaw, BotKind::slagbar}};
    // The fights are recorded ahead of the loop, so their cost is not part of the benchmark, and
    // both flame variants record with the same arguments.
    std::vector<std::vector<FightPose>> fights;
    for (auto [a, b] : pairings)
        fights.push_back(recordFight(a, b, 3, 60 * 120));
    std::vector<double> quiet, burned;
    for (auto _ : state) {
        // Clearing here means the counters describe the last iteration alone.
        quiet.clear();
        burned.clear();
        for (std::size_t f = 0; f < fights.size(); ++f) {
            HeadlessMatch run(pairing(pairings[f].first, pairings[f].second));
            Match& m = run.match();
            // The player holds E throughout, so its tank empties and refills over and over.
            m.state.input.keys.insert(platform::shell::KeyCode::e);
            for (const FightPose& p : fights[f]) {
                // The pose is applied before the clock is read, so its cost stays out of the
                // sample.
                replay(m, p);
                const Clock::time_point t0 = Clock::now();
                if (inFull)
                    updateFlamesInFull(m, slice);
                else
                    updateFlames(m, slice);
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                (burning(m) ? burned : quiet).push_back(us);
            }
        }
    }
    // Quiet and burning slices get separate medians because one median over both would hide the
    // burning ones whenever they are the smaller share.
    state.counters["quiet_median_us"] = median(quiet);
    state.counters["burning_median_us"] = median(burned);
    state.counters["burning_slices"] = double(burned.size());
}

void BM_FlamesOnFights(benchmark::State& state) { flamesOnFights(state, false); }
void BM_FlamesOnFightsInFull(benchmark::State& state) { flamesOnFights(state, true); }

// Both flamethrowers burning into each other, their tanks topped up every slice.
void bothBurning(benchmark::State& state, bool inFull)
{
    HeadlessMatch run(pairing(BotKind::splitjaw, BotKind::compass));
    Match& m = run.match();
    m.player().setPosition({640, 400});
    m.player().setZRotation(0);
    m.opponent().setZRotation(std::numbers::pi);
    // Nose to nose, each inside the other's flame.
    for (double gap = 80; gap > 20; gap -= 1) {
        // The gap shrinks from 80 by 1 and stops at the first distance where each flame polygon
        // touches the other machine. If none fits, the last position tried is 21 apart.
        m.opponent().setPosition({640, 400 + gap});
        if (targetContact(m, flamePolygons(m, CombatantSlot::player), CombatantSlot::opponent) &&
            targetContact(m, flamePolygons(m, CombatantSlot::opponent), CombatantSlot::player))
            break;
    }
    m.state.input.keys.insert(platform::shell::KeyCode::e);
    std::vector<double> times;
    int both = 0;
    for (auto _ : state) {
        // Fresh machines with full tanks, so the doses never jam a port or strip a target.
        for (CombatantSlot slot : bothSlots) {
            // Replacing the systems below would lose the firing flag, so it is saved first and put
            // back. Otherwise each slice would begin with a flame that is not yet firing.
            const bool firing = m.systems(slot).flame.firing;
            m.systems(slot) = CombatantSystemsState(m.bot(slot).kind());
            m.systems(slot).flame.firing = firing;
            // With both at 100 before the update, anything below 100 afterwards is damage from
            // this slice.
            m.bot(slot).hp = 100;
        }
        // No frame runs here, so the clock has to be moved by hand.
        m.state.match.simTime += slice;
        const Clock::time_point t0 = Clock::now();
        if (inFull)
            updateFlamesInFull(m, slice);
        else
            updateFlames(m, slice);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // Adds 1 only if both machines lost health in this slice. A both_hit_share near 1 confirms
        // that the pose really exercises both flames.
        both += m.player().hp < 100 && m.opponent().hp < 100;
    }
    state.counters["median_us"] = median(times);
    // The divisor is at least 1, so a run without samples gives 0 instead of dividing by zero.
    state.counters["both_hit_share"] = double(both) / double(std::max<std::size_t>(times.size(), 1));
}

void BM_FlamesBothBurning(benchmark::State& state) { bothBurning(state, false); }
void BM_FlamesBothBurningInFull(benchmark::State& state) { bothBurning(state, true); }

// Runs the hazards in the same order as the individually timed steps in BM_HazardsOnFights, so the
// two benchmarks cover the same work.
void hazardsSlice(Match& m)
{
    updateHammer(m, slice);
    sawBite(m, CombatantSlot::player);
    sawBite(m, CombatantSlot::opponent);
    updateFloorSaws(m, slice);
    updateRailHazards(m, slice);
}

// The four hazards per slice on recorded fights, with each hazard's own share.
void BM_HazardsOnFights(benchmark::State& state)
{
    const std::vector<FightPose> fight = recordFight(BotKind::kilnjaw, BotKind::slagbar, 5, 60 * 120);
    std::vector<double> times, hammers, saw, floorSaws, rails;
    // Times one step, stores the sample and also returns it. The caller adds the four results up,
    // so the total leaves out the bookkeeping between the steps.
    auto timed = [](std::vector<double>& into, auto&& step) {
        const Clock::time_point t0 = Clock::now();
        step();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        into.push_back(us);
        return us;
    };
    for (auto _ : state) {
        times.clear();
        HeadlessMatch run(pairing(BotKind::kilnjaw, BotKind::slagbar));
        Match& m = run.match();
        for (const FightPose& p : fight) {
            replay(m, p);
            double whole = timed(hammers, [&] { updateHammer(m, slice); });
            // Both machines' saw checks form a single sample, so this share is per slice and not
            // per machine.
            whole += timed(saw, [&] {
                sawBite(m, CombatantSlot::player);
                sawBite(m, CombatantSlot::opponent);
            });
            whole += timed(floorSaws, [&] { updateFloorSaws(m, slice); });
            whole += timed(rails, [&] { updateRailHazards(m, slice); });
            times.push_back(whole);
        }
    }
    state.counters["median_us"] = median(times);
    state.counters["hammers_median_us"] = median(hammers);
    state.counters["saw_median_us"] = median(saw);
    state.counters["floor_saws_median_us"] = median(floorSaws);
    state.counters["rails_median_us"] = median(rails);
    // Sorting in place is fine by now, as the median was taken from a copy. The index is 99 % of
    // the count, rounded down: with 200 samples it is 198.
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = times.empty() ? 0 : times[times.size() * 99 / 100];
}

// One machine held under a corner hammer, the other against the wall saw.
void BM_HazardsHeldNearHammerAndSaw(benchmark::State& state)
{
    HeadlessMatch run(pairing(BotKind::kilnjaw, BotKind::slagbar));
    Match& m = run.match();
    CornerHammer& hammer = *m.nodes.hammers[3];
    hammer.apply(0.95, 0);
    // Head and saw positions are read once, after the hammer has been posed, so the machines
    // return to the same spots in each slice.
    const Point head = hammer.convertPoint({0, 0}, *hammer.head());
    const Point saw = m.nodes.saw->position();
    std::vector<double> times;
    int hits = 0;
    for (auto _ : state) {
        // Positions are set again in each iteration, so a push from one slice cannot carry a
        // machine out of reach in the next.
        m.player().setPosition({head.x - 4, head.y + 4});
        m.opponent().setPosition({saw.x - 50, saw.y});
        // Health goes back to 100 so that the check after the update counts hits from this slice
        // alone, and neither machine is worn down.
        m.player().hp = m.opponent().hp = 100;
        m.state.match.simTime += slice;
        const Clock::time_point t0 = Clock::now();
        hazardsSlice(m);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // Adds at most 1 per slice, even if both machines were hit.
        hits += m.player().hp < 100 || m.opponent().hp < 100;
    }
    state.counters["median_us"] = median(times);
    state.counters["hit_slices"] = hits;
}

} // namespace

// One iteration already replays all four fights, so repeating it would only add run time.
BENCHMARK(BM_FlamesOnFights)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlamesOnFightsInFull)->Iterations(1)->Unit(benchmark::kMillisecond);
// Here an iteration is a single slice, so the count sets the number of samples: 4000 slices are
// about 33 s of simulated time.
BENCHMARK(BM_FlamesBothBurning)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlamesBothBurningInFull)->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HazardsOnFights)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HazardsHeldNearHammerAndSaw)->Iterations(6000)->Unit(benchmark::kMicrosecond);
