/*
 * Measures the cost of damage entries and their flush on strikes that come from played fights.
 * recordStrikes watches a fight through the step observer and keeps, for each slice with a landed
 * strike, both machines' state and the contacts. timeStrikes puts that state into another match
 * and times the same calls there, and the benchmark turns the gathered figures into counters.
 * Recording stays outside the timed loop. Severity is worked back from lost HP, so directShare has
 * to equal the share the weapon path takes.
 */
#include "BusyFight.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/WeaponCycle.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "SliceStatistics.hpp"
#include "Support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace clanktide;

namespace {

using testing::Clock;
using testing::quantile;
using testing::seconds;

// The share of a strike's severity the weapon path takes straight off HP.
constexpr double directShare = 0.32;

// Compared before and after a slice, this count tells whether the damage took a panel off.
int strippedPanels(const BotNode& bot)
{
    int hidden = 0;
    for (const auto& panel : bot.wearPanels())
        hidden += panel->isHidden();
    return hidden;
}

// What the damage entry reads of one machine, as it stood when the strikes were resolved.
struct Standing {
    platform::geometry::Point at;
    double heading = 0, weaponAngle = 0, hp = 100, shield = 0;
    platform::geometry::Vector velocity;
    // The kilnjaw state is overwritten for both sides at the weapon step, before a slice can be
    // kept.
    CombatantSystemsState systems{BotKind::kilnjaw};
};

// The strikes one slice landed, with both machines as they were just before the damage.
struct StrikeSlice {
    double simTime = 0;
    Standing machines[2];
    struct Hit {
        CombatantSlot defender;
        BotKind attacker;
        double severity;
        WeaponContact contact;
    };
    std::vector<Hit> hits;
};

platform::geometry::Vector bodyVelocity(const BotNode& bot)
{
    // A machine without a physics body counts as standing still.
    const auto* body = bot.physicsBody();
    return body ? body->velocity : platform::geometry::Vector{};
}

// The strikes of a seeded busy fight. A landed strike is found again from the poses and targets
// saved as the weapon step began (the impact moves nothing until the physics step) and its severity
// from the HP it took.
std::vector<StrikeSlice> recordStrikes(BotKind player, BotKind rival, std::uint64_t seed)
{
    std::vector<StrikeSlice> slices;
    Match* match = nullptr;
    StrikeSlice pending;
    WeaponPose from[2];
    CombatantGeometry geometry[2];
    double lastWeaponTime[2] = {0, 0};
    std::function<void(FightStep)> observer = [&](FightStep step) {
        Match& m = *match;
        // The weapon step is about to run: everything saved here is the state before its damage,
        // and a fresh `pending` drops what an earlier slice left.
        if (step == FightStep::weapons) {
            pending = {};
            pending.simTime = m.state.match.simTime;
            for (CombatantSlot slot : bothSlots) {
                const std::size_t i = slotIndex(slot);
                const BotNode& bot = m.bot(slot);
                from[i] = bot.pose;
                // Kept as a copy, because the strike may take a part off and refresh the match's
                // own geometry before the contact is looked for.
                geometry[i] = combatGeometry(m, slot);
                lastWeaponTime[i] = bot.lastWeaponTime;
                pending.machines[i] = {bot.position(),
                                       bot.zRotation(),
                                       bot.weaponAngle,
                                       bot.hp,
                                       bot.resources.shieldRemaining,
                                       bodyVelocity(bot),
                                       m.systems(slot)};
            }
            return;
        }
        // By the clamps step the weapon damage is in, so HP can be compared with the saved values.
        if (step != FightStep::clamps) return;
        const double now = m.state.match.simTime;
        for (CombatantSlot attackerSlot : bothSlots) {
            const BotNode& attacker = m.bot(attackerSlot);
            const std::size_t a = slotIndex(attackerSlot), d = slotIndex(otherSlot(attackerSlot));
            // A weapon time equal to now marks a strike in this slice, unless it already had that
            // value when the weapon step began.
            if (attacker.lastWeaponTime != now || lastWeaponTime[a] == now) continue;
            const BotNode& defender = m.bot(otherSlot(attackerSlot));
            const Standing& before = pending.machines[d];
            const double f = before.shield > 0 ? 0.5 : 1;
            const double loss = before.hp - defender.hp;
            // A defender at 0 HP is left out because its loss is cut short: with 10 HP left,
            // severity 50 takes 10 instead of 16 and would be read back as 31.25. The negated test
            // also drops a NaN loss.
            if (defender.hp <= 0 || !(loss > 0)) continue;
            const std::optional<WeaponContact> contact =
                WeaponHit::sweepContact(from[a], currentPose(attacker), from[d], currentPose(defender),
                                        &geometry[d].targets, &geometry[a].occlusion);
            if (!contact) continue;
            // The defender's velocity and both weapon angles are taken as the weapon step left
            // them, while HP, shield and systems keep their values from before the damage.
            pending.machines[d].velocity = bodyVelocity(defender);
            pending.machines[d].weaponAngle = defender.weaponAngle;
            pending.machines[a].weaponAngle = attacker.weaponAngle;
            // A loss of 16 without a shield and a loss of 8 under one both give severity 50: 16 /
            // 0.32 and 8 / 0.16.
            pending.hits.push_back(
                {otherSlot(attackerSlot), attacker.kind(), loss / (directShare * f), *contact});
        }
        // Strikes by both sides in one slice share an entry, so the replay flushes them together.
        if (!pending.hits.empty()) slices.push_back(pending);
    };
    bool observed = false;
    testing::busyFight(player, rival, 20, seed, [&](HeadlessMatch& run) {
        // The callback first runs after a frame has been played, so recording starts with the
        // frame after that.
        if (observed) return;
        match = &run.match();
        // The match holds only a pointer to the observer, which works because `observer` is
        // declared outside busyFight and outlives the match.
        run.match().stepObserver = &observer;
        observed = true;
    });
    return slices;
}

struct EntryFigures {
    // Per slice that landed a strike, in µs: the damage entries, then the flush with the match check.
    std::vector<double> whole, entries, flushes, strips;
    // Slices that stripped a panel count in `strikes` only; `allocations` belongs to slices
    // without events and `eventAllocations` to those with them.
    std::size_t strikes = 0, withEvents = 0, allocations = 0, eventAllocations = 0;
};

// Each recorded slice's damage in a match of the same pairing, machines stood as they were, timed
// as the weapon step runs it: every entry deferred, then one flush and one match check.
void timeStrikes(BotKind player, BotKind rival, const std::vector<StrikeSlice>& slices, EntryFigures& figures)
{
    HeadlessMatch::Options options;
    options.countdown = false;
    options.player = player;
    options.rival = rival;
    // One match serves all slices of a fight, so its event lists carry over from slice to slice
    // and only differences in them mean anything.
    HeadlessMatch run(options);
    Match& m = run.match();
    for (const StrikeSlice& slice : slices) {
        m.state.match.simTime = slice.simTime;
        for (CombatantSlot slot : bothSlots) {
            const Standing& s = slice.machines[slotIndex(slot)];
            BotNode& bot = m.bot(slot);
            bot.setPosition(s.at);
            bot.setZRotation(s.heading);
            bot.weaponAngle = s.weaponAngle;
            bot.hp = s.hp;
            bot.resources.shieldRemaining = s.shield;
            if (auto* body = bot.physicsBody()) body->velocity = s.velocity;
            // The systems are written directly, so the kept geometry has to be refreshed by hand
            // or it would still describe the previous slice.
            m.systems(slot) = s.systems;
            refreshCombatGeometry(m, slot);
        }
        const int hiddenBefore = strippedPanels(m.player()) + strippedPanels(m.opponent());
        const std::size_t eventsBefore =
            m.state.combat.hudMechanicsEvents.size() + m.state.combat.componentTransitions.size();
        // The event id is watched beside the list sizes because a list at its cap keeps its size
        // when a new event pushes an old one out.
        const std::uint64_t idBefore = m.state.combat.componentEventID;
        const std::size_t allocationsBefore = test_support::allocationCount();
        const Clock::time_point t0 = Clock::now();
        // The direct HP is rebuilt from the severity, 16 for 50, and the shield is left to
        // applyDamage, so it is not counted twice.
        for (const StrikeSlice::Hit& hit : slice.hits)
            applyDamage(m, hit.defender, hit.severity, hit.contact.point, hit.contact.normal,
                        AcceptedDamageEvent::Source::primary(hit.attacker), hit.contact, true,
                        directShare * std::max(hit.severity, 0.0));
        const Clock::time_point t1 = Clock::now();
        flushComponentDamage(m);
        resolveMatch(m);
        const Clock::time_point t2 = Clock::now();
        const std::size_t allocations = test_support::allocationCount() - allocationsBefore;
        figures.strikes += slice.hits.size();
        // A slice that stripped a panel goes to its own list and leaves the medians, events and
        // allocations of the others untouched.
        if (strippedPanels(m.player()) + strippedPanels(m.opponent()) != hiddenBefore) {
            figures.strips.push_back(seconds(t2 - t0) * 1e6);
            continue;
        }
        figures.whole.push_back(seconds(t2 - t0) * 1e6);
        figures.entries.push_back(seconds(t1 - t0) * 1e6);
        figures.flushes.push_back(seconds(t2 - t1) * 1e6);
        // The conditional below picks one of the two counters itself, so the slice's allocations
        // are added to exactly one of them.
        const bool events =
            m.state.combat.componentEventID != idBefore ||
            m.state.combat.hudMechanicsEvents.size() + m.state.combat.componentTransitions.size() !=
                eventsBefore;
        (events ? figures.eventAllocations : figures.allocations) += allocations;
        figures.withEvents += events;
    }
}

// One weapon strike's damage entry with its flush, over the seeded busy fights, with panel strips
// reported apart.
void BM_StrikeDamageEntry(benchmark::State& state)
{
    constexpr int seeds = 10;
    std::vector<std::vector<StrikeSlice>> fights;
    // Five pairings with seeds 5 to 14 make fifty fights of at most 20 simulated seconds each.
    for (const auto& [player, rival] : testing::busyPairings())
        for (std::uint64_t seed = 5; seed < 5 + seeds; ++seed)
            fights.push_back(recordStrikes(player, rival, seed));
    EntryFigures figures;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe the last pass alone.
        figures = {};
        std::size_t f = 0;
        // The loops must nest as in the recording, since `f` alone ties a fight to its pairing;
        // `seed` only counts here.
        for (const auto& [player, rival] : testing::busyPairings())
            for (int seed = 0; seed < seeds; ++seed)
                timeStrikes(player, rival, fights[f++], figures);
    }
    // At least 1, so a run in which every slice had events does not divide by zero.
    const double quiet = double(std::max<std::size_t>(figures.whole.size() - figures.withEvents, 1));
    state.counters["median_us"] = quantile(figures.whole, 0.5);
    state.counters["p99_us"] = quantile(figures.whole, 0.99);
    state.counters["worst_us"] = quantile(figures.whole, 1);
    state.counters["entries_median_us"] = quantile(figures.entries, 0.5);
    state.counters["flush_median_us"] = quantile(figures.flushes, 0.5);
    state.counters["strike_slices"] = double(figures.whole.size());
    state.counters["strikes"] = double(figures.strikes);
    state.counters["slices_with_events"] = double(figures.withEvents);
    state.counters["allocs_per_quiet_slice"] = double(figures.allocations) / quiet;
    state.counters["allocs_per_event_slice"] =
        double(figures.eventAllocations) / double(std::max<std::size_t>(figures.withEvents, 1));
    state.counters["strip_slices"] = double(figures.strips.size());
    state.counters["strip_median_us"] = quantile(figures.strips, 0.5);
    state.counters["strip_worst_us"] = quantile(figures.strips, 1);
}

} // namespace

// A single pass is enough, as the counters come from the clock readings around each slice and not
// from the loop's own time.
BENCHMARK(BM_StrikeDamageEntry)->Iterations(1)->Unit(benchmark::kMillisecond);
