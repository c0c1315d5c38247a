/*
 * Checks when each arena hazard hurts a machine, by how much, and how soon it may do so again.
 * Most tests call one hazard's update directly and set the simulation time by hand, so no physics
 * step moves the machines between calls and a contact lasts until the test ends it. Damage is read
 * from the change in health and throws from the change in velocity. The seeded test runs whole
 * frames instead. Machines are placed before the update under test, and the other machine is
 * parked away where its health or contact would confuse the result.
 */
#include "ClanktideCore/Checks/HazardChecks.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/ArenaHazards.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;

namespace {

constexpr CombatantSlot player = CombatantSlot::player;
constexpr CombatantSlot rival = CombatantSlot::opponent;
constexpr double slice = 1.0 / 120;
const Point parked{640, 400};

void place(BotNode& bot, Point at, double heading = 0)
{
    bot.setPosition(at);
    bot.setZRotation(heading);
    // Clearing the velocity lets a later reading show a throw by itself.
    if (auto* body = bot.physicsBody()) body->velocity = {0, 0};
}

// Needs a machine with a physics body, unlike place, which accepts one without.
Vector velocity(const BotNode& bot) { return bot.physicsBody()->velocity; }

// The first place along the line from `from` towards `to`, in 0.25-point steps, where the
// polygons touch the machine's damage targets.
std::optional<Point> firstTouch(Match& m, CombatantSlot slot, const PolygonList& material, Point from,
                                Point to)
{
    // 150 units make 600 steps. The two ends must differ, or the division below would be 0 / 0.
    const double steps = std::hypot(to.x - from.x, to.y - from.y) / 0.25;
    for (int i = 0; i <= int(steps); ++i) {
        const double t = i / steps;
        Point at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        // The machine really is moved, and on success it stays at the touching place, which the
        // wall saw test relies on.
        m.bot(slot).setPosition(at);
        if (targetContact(m, material, slot)) return at;
    }
    return std::nullopt;
}

// A saw held out, its blade fully up.
FloorSawState activeSaw()
{
    FloorSawState state;
    state.phase = FloorSawPhase::active;
    state.duration = FloorSawState::activeSeconds;
    // Far longer than the few slices a test runs, so the blade stays up throughout.
    state.remaining = 100;
    return state;
}

} // namespace

TEST(ArenaHazards, HammersSlamOncePerCycleInTheirStaggeredOrder)
{
    RecordedMatch run;
    Match& m = run.match();
    place(m.player(), parked);
    place(m.opponent(), {parked.x + 100, parked.y});
    std::map<int, std::vector<double>> slams;
    std::set<int> before;
    // 384 slices are 3.2 s, enough for two slams from each hammer. Hammer 2 would slam a third
    // time at 1.575 + 1.65 = 3.225 s, just after the end.
    for (int k = 0; k < 384; ++k) {
        updateHammer(m, slice);
        // A slam is counted when a hammer enters the latched set, not while it stays there, so the
        // set from the slice before is kept for comparison.
        for (int i : m.state.hazards.slamLatched)
            if (!before.contains(i)) slams[i].push_back(m.state.hazards.hammerTime);
        before = m.state.hazards.slamLatched;
    }
    // At the first slice of each window, 1.65 s apart; hammer 2 starts inside its window.
    const std::map<int, std::pair<double, double>> expected{
        {2, {slice, 1.575}}, {1, {0.3375, 1.9875}}, {0, {0.75, 2.4}}, {3, {1.1625, 2.8125}}};
    for (auto [i, at] : expected) {
        ASSERT_EQ(slams[i].size(), 2u) << "hammer " << i;
        for (int k = 0; k < 2; ++k) {
            // Time moves in whole slices, so a slam may come up to one slice late: 0.3375 s is
            // 40.5 slices, and the first slice at or past it is the 41st, at 0.3417 s.
            const double t = k == 0 ? at.first : at.second;
            EXPECT_GE(slams[i][k], t - 1e-9) << "hammer " << i;
            EXPECT_LT(slams[i][k], t + slice) << "hammer " << i;
        }
    }
}

TEST(ArenaHazards, AMachineUnderAHammerIsHitOncePerCycle)
{
    for (bool shielded : {false, true}) {
        RecordedMatch run;
        Match& m = run.match();
        CornerHammer& hammer = *m.nodes.hammers[2];
        place(m.opponent(), parked);
        // Sit on the landing point, the head's place in the middle of its window.
        hammer.apply(0.95, 0);
        const Point head = hammer.convertPoint({0, 0}, *hammer.head());
        // Slightly off the head's centre, so that the throw has a direction, up and to the right.
        place(m.player(), {head.x + 6, head.y + 6});
        // 100 s outlasts the 3.2 s run, so the shield covers both hits.
        m.player().resources.shieldRemaining = shielded ? 100 : 0;
        int hits = 0;
        double hp = 100;
        for (int k = 0; k < 384; ++k) {
            // Read before the update because a throw adds to the velocity left by the hit before.
            const Vector v0 = velocity(m.player());
            const std::uint64_t bursts = m.nodes.impactEffects->serial();
            updateHammer(m, slice);
            // The serial must rise by one on a slice that costs health and stay put on the others.
            EXPECT_EQ(m.nodes.impactEffects->serial() - bursts, m.player().hp < hp ? 1u : 0u)
                << "a burst per hit";
            if (m.player().hp < hp) {
                ++hits;
                // The shield halves the damage but not the speed of the throw.
                EXPECT_NEAR(hp - m.player().hp, shielded ? 0.2 : 0.4, 1e-12);
                const Vector dv = velocity(m.player()) - v0;
                EXPECT_NEAR(std::hypot(dv.dx, dv.dy), 90, 1e-9);
                EXPECT_GT(dv.dx, 0) << "away from the head, into the arena";
                hp = m.player().hp;
            }
        }
        // Hammer 2 slams on the first slice and again at 1.575 s.
        EXPECT_EQ(hits, 2) << "shielded " << shielded;
        EXPECT_EQ(m.opponent().hp, 100);
    }
}

TEST(ArenaHazards, WallSawBitesEachMachineOnItsOwnClock)
{
    RecordedMatch run;
    Match& m = run.match();
    const WallSaw& saw = *m.nodes.saw;
    const PolygonList blade = saw.cuttingMaterial();
    const Point c = saw.position();
    // One machine above the saw's centre, one below, each just touching the teeth.
    auto touch = firstTouch(m, player, blade, {c.x - 20, c.y + 150}, {c.x - 20, c.y});
    auto touchRival = firstTouch(m, rival, blade, {c.x - 20, c.y - 150}, {c.x - 20, c.y});
    ASSERT_TRUE(touch && touchRival);
    // With 0.4 s between bites, the player's first one is due at -0.2 + 0.4 = 0.2 s, while the
    // rival is bitten at once.
    m.player().lastSawTime = -0.2; // bitten 0.2 s before the start
    std::vector<double> playerBites, rivalBites;
    // One second in all: the rival is bitten at about 0, 0.4 and 0.8 s.
    for (int k = 0; k < 120; ++k) {
        const double hp0 = m.player().hp, hp1 = m.opponent().hp;
        sawBite(m, player);
        sawBite(m, rival);
        if (m.player().hp < hp0) playerBites.push_back(m.state.match.simTime);
        if (m.opponent().hp < hp1) rivalBites.push_back(m.state.match.simTime);
        // Moved on after both calls, so the first pass runs at time 0.
        m.state.match.simTime += slice;
    }
    ASSERT_EQ(rivalBites.size(), 3u);
    EXPECT_EQ(rivalBites[0], 0);
    ASSERT_GE(playerBites.size(), 2u);
    EXPECT_GE(playerBites[0], 0.2 - 1e-9);
    for (const auto* bites : {&playerBites, &rivalBites})
        for (std::size_t i = 1; i < bites->size(); ++i) {
            EXPECT_GE((*bites)[i] - (*bites)[i - 1], 0.4 - 1e-12);
            // Bites fall on slices, so a gap can run over by up to one slice.
            EXPECT_LT((*bites)[i] - (*bites)[i - 1], 0.4 + slice + 1e-9);
        }
    EXPECT_NEAR(m.opponent().hp, 100 - 3 * 0.24, 1e-9);
    // No bite while paused.
    m.state.match.pausedMatch = true;
    // Far beyond the 0.4 s gap, so the pause alone holds the bite back.
    m.state.match.simTime += 1;
    const double hp = m.opponent().hp;
    sawBite(m, rival);
    EXPECT_EQ(m.opponent().hp, hp);
}

TEST(ArenaHazards, FloorSawsCutOnlyWhenUpAndOneAtATime)
{
    RecordedMatch run;
    Match& m = run.match();
    MatchState::Hazards& hazards = m.state.hazards;
    place(m.opponent(), {1000, 700});
    // Saw 1 moved right next to saw 0, so the machine touches both.
    hazards.floorSawAnchors[1] = {
        1, {hazards.floorSawAnchors[0].center.x + 40, hazards.floorSawAnchors[0].center.y}, 0};
    // Halfway between the two centres, 20 units from each.
    place(m.player(), {hazards.floorSawAnchors[0].center.x + 20, hazards.floorSawAnchors[0].center.y});
    for (std::size_t i = 0; i < hazards.floorSawStates.size(); ++i)
        hazards.floorSawStates[i] = i < 2 ? activeSaw() : FloorSawState{};

    updateFloorSaws(m, slice);
    // Both blades are up and touching, yet one slice costs a single bite of 0.24.
    EXPECT_DOUBLE_EQ(m.player().hp, 100 - 0.24) << "the first saw only";
    ASSERT_TRUE(hazards.floorSawNextHit[0]);
    EXPECT_DOUBLE_EQ(*hazards.floorSawNextHit[0], 0.4);
    // All of these times lie inside the 0.4 s after the first bite.
    for (double t : {0.1, 0.2, 0.3, 0.39}) {
        m.state.match.simTime = t;
        updateFloorSaws(m, slice);
    }
    EXPECT_DOUBLE_EQ(m.player().hp, 100 - 0.24);
    // The gap's end counts as ready: a bite lands at exactly 0.4 s.
    m.state.match.simTime = 0.4;
    updateFloorSaws(m, slice);
    EXPECT_DOUBLE_EQ(m.player().hp, 100 - 0.48);

    // Airborne, nothing cuts.
    m.state.match.simTime = 1;
    // By 1 s the wait is over, so height is what keeps the blades off.
    m.systems(player).flight.height = 4;
    updateFloorSaws(m, slice);
    EXPECT_DOUBLE_EQ(m.player().hp, 100 - 0.48);
    // Back on the ground, or the next check would pass because of the height and not the phase.
    m.systems(player).flight = {};

    // A warning saw shows its plate and cuts nothing.
    for (FloorSawState& state : hazards.floorSawStates) {
        state = FloorSawState{};
        state.phase = FloorSawPhase::warning;
        state.duration = state.remaining = FloorSawState::warningSeconds;
    }
    // The wait since the last bite is long over here, so the phase decides.
    m.state.match.simTime = 2;
    updateFloorSaws(m, slice);
    EXPECT_DOUBLE_EQ(m.player().hp, 100 - 0.48);
    EXPECT_FALSE(m.nodes.floorSawNodes[0]->warning()->isHidden());
}

TEST(ArenaHazards, FloorSawSnapshotFollowsThePhase)
{
    struct Case {
        FloorSawPhase phase;
        double remaining, duration, exposure;
    };
    // Rising exposes what has elapsed, 1 - 0.075 / 0.3 = 0.75, and retracting what remains, 0.3 /
    // 0.4 = 0.75.
    const Case cases[] = {
        {FloorSawPhase::retracted, 2, 5, 0},         {FloorSawPhase::warning, 0.5, 1, 0},
        {FloorSawPhase::rising, 0.075, 0.3, 0.75},   {FloorSawPhase::active, 1, 1.5, 1},
        {FloorSawPhase::retracting, 0.3, 0.4, 0.75},
    };
    for (const Case& c : cases) {
        FloorSawState state;
        state.phase = c.phase;
        state.remaining = c.remaining;
        state.duration = c.duration;
        state.bladePhase = 1.25;
        const FloorSawSnapshot snapshot = floorSawSnapshot(state);
        EXPECT_EQ(snapshot.phase, c.phase);
        EXPECT_NEAR(snapshot.exposure, c.exposure, 1e-12);
        EXPECT_EQ(snapshot.bladePhase, 1.25);
        // A blade that is fully down offers no polygons at all, so there is nothing to touch.
        EXPECT_EQ(snapshot.polygons.size(), c.exposure > 0 ? 13u : 0u);
    }
}

TEST(ArenaHazards, OneSeedCutsTheSameTwice)
{
    auto cuts = [] {
        RecordedMatch run;
        // The seed has to be set before the reset, as the waits are read straight after it.
        run.scene().setFixedFloorSawSeed(12345);
        run.scene().resetSim(false);
        Match& m = run.match();
        std::vector<double> waits;
        for (const FloorSawState& s : m.state.hazards.floorSawStates)
            waits.push_back(s.remaining);
        place(m.opponent(), {1000, 700});
        std::vector<double> hp;
        for (int k = 0; k < 12 * 120; ++k) {
            // Put back over saw 0 before each frame, since a cut or the frame's physics may move
            // it.
            place(m.player(), m.state.hazards.floorSawAnchors[0].center);
            run.run.frame(slice);
            hp.push_back(m.player().hp);
        }
        return std::pair{waits, hp};
    };
    const auto a = cuts(), b = cuts();
    const double golden[] = {3.62911, 3.85819, 7.72780, 3.88805};
    ASSERT_EQ(a.first.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a.first[i], golden[i], 1e-5) << "saw " << i;
    // Exact equality, with no tolerance: the waits and the health after each of the 1440 frames
    // must repeat bit for bit.
    EXPECT_EQ(a, b);
    EXPECT_LT(a.second.back(), 100) << "saw 0 rises within 12 s";
}

TEST(ArenaHazards, RailSpikesAndScrewsCutExactly)
{
    // The self-check's rows: one spike and one screw contact at their exact HP, each gated, the two
    // points of air beside them, no bite while paused and full HP after a reset.
    for (auto row : {SelfCheck::spikeContact, SelfCheck::screwContact}) {
        auto failure = row();
        // The message is read only when the check fails, which is when there is one.
        EXPECT_FALSE(failure) << *failure;
    }
    // The screw also throws the keel off along the line from its centre.
    const Point at{352.96, 699};
    RecordedMatch run;
    Match& m = run.match();
    run.scene().adopt(BotKind::keel, true);
    place(m.player(), at, 0);
    place(m.opponent(), {800, 400});
    // Contact alone matters here, so the time step can be zero.
    updateRailHazards(m, 0);
    ASSERT_EQ(m.player().hp, 99.9);
    // place left the machine at rest, so this velocity is the throw itself.
    const Vector dv = velocity(m.player());
    const Point screw = m.nodes.screws[0]->position();
    const double d = std::hypot(at.x - screw.x, at.y - screw.y);
    // The offset divided by its length is a unit vector, so the two parts together make a speed of
    // 65.
    EXPECT_NEAR(dv.dx, 65 * (at.x - screw.x) / d, 1e-9);
    EXPECT_NEAR(dv.dy, 65 * (at.y - screw.y) / d, 1e-9);
}

TEST(ArenaHazards, TheScrewWinsOverTheSpikes)
{
    RecordedMatch run;
    Match& m = run.match();
    run.scene().adopt(BotKind::keel, true);
    place(m.player(), {352.96, 699}, 0);
    place(m.opponent(), {800, 400});
    // A spike row laid across the keel's nose as well, right under the screw.
    m.nodes.spikeCombs[0]->layout(Rect{352.96 - 48, 742, 96, 14});
    // Proves that the spikes do touch, so the single 0.1 lost below means they were passed over.
    ASSERT_TRUE(targetContact(m, m.nodes.spikeCombs[0]->cuttingMaterial(), player));
    updateRailHazards(m, 0);
    EXPECT_EQ(m.player().hp, 99.9);
    // Just inside the 0.5 s wait, when neither the screw nor the spikes may cut.
    m.state.match.simTime = 0.49;
    updateRailHazards(m, 0);
    EXPECT_EQ(m.player().hp, 99.9);
    m.state.match.simTime = 0.5;
    // Placing it again clears the velocity from the first throw.
    place(m.player(), {352.96, 699}, 0);
    updateRailHazards(m, 0);
    EXPECT_NEAR(m.player().hp, 99.8, 1e-12);
}
