#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "Support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

using namespace clanktide;

namespace {

// A match late in a rough fight: the 128 component events the match keeps, each with an outline,
// and 16 debris bodies on the floor.
struct BusyMatch {
    HeadlessMatch run{[] {
        HeadlessMatch::Options options;
        options.countdown = false;
        return options;
    }()};
    Match& m = run.match();

    BusyMatch()
    {
        MatchState& s = m.state;
        for (std::uint64_t id = 1; id <= 128; ++id) {
            ComponentDamageEvent event;
            event.roundID = s.match.mechanicsRoundID;
            event.eventID = id;
            event.slot = CombatantSlot::opponent;
            event.kind = m.opponent().kind();
            event.componentID = "plate";
            event.materialID = "steel";
            event.point = {400, 300};
            event.worldPolygons = {{{400, 300}, {420, 300}, {420, 320}, {400, 320}}};
            s.combat.componentTransitions.push_back(event);
        }
        for (std::uint64_t id = 1; id <= 16; ++id)
            s.combat.blockingDebris.bodies.push_back(
                {id,
                 "plate",
                 {{{double(id) * 40, 200}, {double(id) * 40 + 12, 200}, {double(id) * 40 + 6, 210}}},
                 {0, 0},
                 5,
                 BotPartMaterial::steel,
                 std::nullopt});
        refreshPresentation(m); // the effects have shown every event once
    }
};

template <bool inPlace> void BM_MechanicsRefresh(benchmark::State& state)
{
    BusyMatch busy;
    Match& m = busy.m;
    const bool reduced = m.scene.reducedMotion();
    auto refresh = [&] {
        if constexpr (inPlace) {
            refreshPresentation(m);
        } else {
            // What a refresh costs when it builds a fresh record every slice.
            MechanicsPresentationSnapshot copy = mechanicsPresentationSnapshot(m);
            m.nodes.impactEffects->apply(copy, reduced);
            m.nodes.flamePresentation->apply(copy, reduced);
        }
    };
    refresh();
    const std::size_t before = test_support::allocationCount();
    std::size_t runs = 0;
    for (auto _ : state) {
        refresh();
        ++runs;
    }
    state.counters["allocations_per_refresh"] =
        double(test_support::allocationCount() - before) / double(runs);
}

// What the frame adds for the presentation: both sides' conditions and both voices.
void BM_ConditionsAndVoices(benchmark::State& state)
{
    BusyMatch busy;
    Match& m = busy.m;
    m.player().hp = 20; // smoke and sparks at their fastest
    m.condition(CombatantSlot::opponent).reverse = 1e9;
    m.condition(CombatantSlot::player).net = 1e9;
    m.condition(CombatantSlot::player).cage = 1e9;
    double now = m.state.match.simTime;
    for (auto _ : state) {
        now += 1.0 / 120;
        m.state.match.simTime = now;
        showCondition(m, CombatantSlot::player);
        showCondition(m, CombatantSlot::opponent);
        benchmark::DoNotOptimize(voice(m, CombatantSlot::player));
        benchmark::DoNotOptimize(voice(m, CombatantSlot::opponent));
        // The fades would retire these; here they are dropped so the world does not grow.
        if (m.nodes.world->children().size() > 400) {
            std::vector<platform::scene::NodePtr> debris = m.nodes.world->childNodes("round-debris");
            m.nodes.world->removeChildren(debris);
        }
    }
}

// One 24 Hz tyre sample of both machines sliding sideways, the pool full.
void BM_SampleTires(benchmark::State& state)
{
    BusyMatch busy;
    Match& m = busy.m;
    for (CombatantSlot slot : bothSlots)
        m.bot(slot).physicsBody()->velocity = {200, 0};
    double step = 200.0 / 24;
    for (auto _ : state) {
        for (CombatantSlot slot : bothSlots) {
            BotNode& bot = m.bot(slot);
            platform::geometry::Point p = bot.position();
            bot.setPosition({p.x + step, p.y});
            sampleTires(m, slot);
        }
        step = -step;
    }
}

} // namespace

BENCHMARK(BM_MechanicsRefresh<true>)->Name("BM_MechanicsRefresh/inPlace")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MechanicsRefresh<false>)->Name("BM_MechanicsRefresh/deepCopy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConditionsAndVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleTires)->Unit(benchmark::kMicrosecond);
