/*
 * Covers how a round ends and how the next one begins: result titles, finishing, resetting,
 * swapping machines and starting a match. Most tests set match state to unusual values, make one
 * call, and then check both what was cleared and what was kept. The recorded fixture collects HUD
 * updates, engagement changes and reported results, so a test can also show that a call reported
 * nothing. Seeds make the rounds comparable from one reset to the next.
 */
#include "ClanktideCore/Match/FrameLoop.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Vector;

// The table gives hit points for player and rival, then the title on timeout and on knockout. In
// the last row -3 against 0 is a draw even on timeout, so machines at or below zero count as
// equally down and are not compared by how far below they are.
TEST(MatchOutcome, TitlesFollowTheHitPoints)
{
    struct Case {
        double p, o;
        const char* timeout;
        const char* knockout; // "" when both stand
    };
    const Case cases[] = {
        {0, 0, "DRAW", "DRAW"},
        {0, 40, "VORKA BOT WINS", "VORKA BOT WINS"},
        {30, 0, "KEEL WINS", "KEEL WINS"},
        {64, 40, "KEEL WINS", ""},
        {40, 64, "VORKA BOT WINS", ""},
        {50, 50, "DRAW", ""},
        {-3, 0, "DRAW", "DRAW"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeoutTitle(BotKind::keel, c.p, c.o), c.timeout) << c.p << " " << c.o;
        // With both machines standing there is no knockout title, and the empty optional is
        // compared as "".
        EXPECT_EQ(knockoutTitle(BotKind::keel, c.p, c.o).value_or(""), c.knockout) << c.p << " " << c.o;
    }
    EXPECT_EQ(resultBody(BotKind::wedge, 49.5, -0.4), "WEDGE 50    ·    VORKA BOT 0");
    EXPECT_EQ(resultBody(BotKind::wedge, 100, 2.5), "WEDGE 100    ·    VORKA BOT 3");
}

// The first finish decides the match and brings machines, input and physics to rest; a second must
// change nothing.
TEST(MatchOutcome, FinishStopsEverythingOnce)
{
    RecordedMatch m;
    Match& match = m.match();
    // These values are all set away from rest first, so each check after the call proves that
    // finish cleared that value.
    match.player().physicsBody()->velocity = {50, 0};
    match.player().driveAngularVelocity = 2;
    match.player().attacking = true;
    m.state().input.keys = {13};
    m.state().input.aimArmed = true;
    m.state().combatants.systems[0].clampRemaining = 1;
    finish(match, "DRAW");
    EXPECT_TRUE(m.state().match.matchOver);
    // A speed of zero stops the physics world itself, so bodies cannot drift behind the result.
    EXPECT_EQ(m.scene().physicsWorld().speed, 0);
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{0, 0}));
    EXPECT_EQ(match.player().driveAngularVelocity, 0);
    EXPECT_FALSE(match.player().attacking);
    EXPECT_TRUE(m.state().input.keys.empty());
    EXPECT_FALSE(m.state().input.aimArmed);
    EXPECT_EQ(m.state().combatants.systems[0].clampRemaining, 0);
    EXPECT_EQ(m.engaged.back(), false);
    // The HUD count and the lifecycle are noted here, so the second call can be shown neither to
    // publish again nor to replace the decided title.
    int huds = m.huds;
    MatchLifecycle decided = m.scene().lifecycle();
    finish(match, "KILNJAW WINS");
    EXPECT_EQ(m.scene().lifecycle(), decided);
    EXPECT_EQ(m.huds, huds);
}

// Resets from countdown, fight, pending result and pause must all lead to the same fresh
// countdown.
TEST(MatchStart, ResetFromEveryPhaseStartsAFreshRound)
{
    enum class From { countdown, fight, resultPending, paused };
    for (From from : {From::countdown, From::fight, From::resultPending, From::paused}) {
        RecordedMatch m(from == From::countdown ? RecordedMatch::countdownOptions()
                                                : RecordedMatch::fightOptions());
        Match& match = m.match();
        m.scene().step(0.5);
        if (from == From::resultPending) {
            match.opponent().hp = 0;
            // One short step lets the scene notice the knockout. The result is then decided but
            // not yet shown, which is the phase this case needs.
            m.scene().step(1.0 / 120);
            ASSERT_TRUE(m.scene().resultPresentationPending());
        }
        if (from == From::paused) m.scene().setPaused(true);
        // The state object outlives the reset, so this reference is used both to spoil the values
        // and to check them afterwards.
        MatchState& s = m.state();
        // The fields here fall into two groups: per-round state that the reset must clear, and the
        // circuit flag, verified finish and presentation generation, which belong to the session
        // and must survive.
        s.combatants.throttle = {0.8, -0.4};
        s.combatants.boostMultiplier = 1.45;
        s.combatants.selectionWeaponReadyAt[0] = 9;
        s.hazards.railHazardNext[1] = 4;
        s.match.conditions[1].cage = 7;
        s.input.primaryLatched = true;
        s.match.circuitMatch = true;
        s.combatants.verifiedFinish = "furnace-copper";
        std::uint64_t generation = s.match.presentationGeneration;
        std::uint64_t round = s.match.mechanicsRoundID;
        match.player().hp = 12;

        m.scene().resetSim(true);
        EXPECT_EQ(s.match.mechanicsRoundID, round + 1);
        EXPECT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::countdown);
        EXPECT_EQ(m.scene().lifecycle().countdownRemaining, 3);
        EXPECT_FALSE(m.scene().resultPresentationPending());
        EXPECT_FALSE(s.match.pausedMatch);
        EXPECT_FALSE(s.match.matchOver);
        EXPECT_EQ(s.match.timeLeft, 120);
        EXPECT_EQ(s.match.simTime, 0);
        EXPECT_FALSE(s.match.lastTick);
        EXPECT_EQ(match.player().hp, 100);
        // The last strike is set to ten seconds before the round's time zero, so no strike
        // interval is still running when the fight starts.
        EXPECT_EQ(match.player().lastWeaponTime, -10);
        EXPECT_EQ(s.combatants.throttle, (BySlot<double>{0, 0}));
        EXPECT_EQ(s.combatants.boostMultiplier, 1);
        EXPECT_FALSE(s.combatants.selectionWeaponReadyAt[0]);
        EXPECT_FALSE(s.hazards.railHazardNext[1]);
        EXPECT_EQ(s.match.conditions[1], ArenaCondition{});
        EXPECT_FALSE(s.input.primaryLatched);
        EXPECT_EQ(s.hazards.floorSawStates.size(), 4u);
        EXPECT_EQ(m.scene().physicsWorld().speed, 1);
        EXPECT_EQ(m.engaged.back(), true);
        // What a reset leaves alone.
        EXPECT_TRUE(s.match.circuitMatch);
        EXPECT_EQ(s.combatants.verifiedFinish, "furnace-copper");
        EXPECT_EQ(s.match.presentationGeneration, generation);
        EXPECT_TRUE(s.match.started);
        // Five seconds of steps outlast the three-second countdown. A result left pending from
        // before the reset would have time to arrive, and the list must stay empty.
        for (int i = 0; i < 300; ++i)
            m.scene().step(1.0 / 60);
        EXPECT_TRUE(m.results.empty()) << "the ended match never reports";
    }
}

// The countdown flag of resetSim decides the hammers' starting pose: equal for all with a
// countdown, and different from that pose without one.
TEST(MatchStart, HammersSpreadWithoutCountdownAndStandAtZeroWithIt)
{
    RecordedMatch m;
    // The shaft's xScale stands in for the hammer's pose, so the test can compare poses without
    // reading internal angles.
    auto rotations = [&] {
        std::vector<double> r;
        for (auto& hammer : m.match().nodes.hammers)
            r.push_back(hammer->shaft()->xScale());
        return r;
    };
    m.scene().resetSim(true);
    std::vector<double> still = rotations();
    for (double r : still)
        EXPECT_EQ(r, still.front());
    m.scene().resetSim(false);
    std::vector<double> spread = rotations();
    EXPECT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::fight);
    EXPECT_NE(spread, still);
}

// Two seeds are involved. A fixed saw seed decides the saws alone; once it is removed, they follow
// the round seed.
TEST(MatchStart, FixedSeedsReplayTheRound)
{
    RecordedMatch m;
    m.scene().setFixedFloorSawSeed(0);
    m.scene().resetSim(false);
    auto first = m.state().hazards.floorSawStates;
    // The same first wait as the schedule test pins for seed 0, so the scene passes the saw seed
    // on unchanged.
    EXPECT_DOUBLE_EQ(first[0].remaining, 3.8800628128297117);
    // Switching the countdown on must not alter the schedule, since it depends on the seed only.
    m.scene().resetSim(true);
    EXPECT_EQ(m.state().hazards.floorSawStates, first);

    // The round seed alone replays pickups and saws; without the saw seed it decides them.
    m.scene().setFixedFloorSawSeed(std::nullopt);
    m.scene().resetSim(false);
    auto seeded = m.state().hazards.floorSawStates;
    int pickup = m.state().pickup.pickupIndex;
    m.scene().resetSim(false);
    EXPECT_EQ(m.state().hazards.floorSawStates, seeded);
    EXPECT_EQ(m.state().pickup.pickupIndex, pickup);
    // A different round seed must change the saws, which shows the earlier equality came from the
    // seed and not from a fixed schedule.
    m.scene().setFixedSeed(99);
    m.scene().resetSim(false);
    EXPECT_NE(m.state().hazards.floorSawStates, seeded);
}

// Adopting the kind already in the slot keeps the same node and the latched input. Only that
// slot's remembered tyre points go, and the rival's entry stays.
TEST(MatchStart, AdoptingTheSameKindOnlyForgetsTyrePatches)
{
    RecordedMatch m;
    auto before = m.match().nodes.machines[0];
    m.state().presentation.patchPositions[0]["left"] = {1, 2};
    m.state().presentation.patchPositions[1]["left"] = {3, 4};
    m.state().input.primaryLatched = true;
    m.scene().adopt(BotKind::kilnjaw, true);
    EXPECT_EQ(m.match().nodes.machines[0], before);
    EXPECT_TRUE(m.state().presentation.patchPositions[0].empty());
    EXPECT_FALSE(m.state().presentation.patchPositions[1].empty());
    EXPECT_TRUE(m.state().input.primaryLatched);
}

// Swapping a machine mid-fight builds a new node, which must take over position, motion, damage
// and running timers, while contact flags tied to the old body are dropped.
TEST(MatchStart, MidFightSwapCarriesTheMachinesState)
{
    RecordedMatch m;
    Match& match = m.match();
    m.scene().step(1.0);
    MatchState& s = m.state();
    BotNode& old = match.opponent();
    old.setPosition({420, 310});
    old.setZRotation(1.1);
    old.physicsBody()->velocity = {12, -8};
    old.hp = 57;
    old.resources.boostRemaining = 0.7;
    old.resources.shieldRemaining = 1.5;
    old.lastSawTime = 0.4;
    old.lastRamTime = 0.6;
    old.driveAngularVelocity = 0.9;
    // Struck 0.1 s ago with an interval of 0.32 s.
    old.lastWeaponTime = s.match.simTime - 0.1;
    s.match.blockedMotion[1] = true;
    s.match.coupledStaticTurns[1] = true;
    s.hazards.floorSawNextHit[1] = 3.5;
    // Only the address is kept for comparison. After the swap the old reference must not be read,
    // because its node has been replaced.
    const BotNode* oldAddress = &old;

    m.scene().adopt(BotKind::dropforge, false);
    BotNode& fresh = match.opponent();
    ASSERT_NE(&fresh, oldAddress);
    EXPECT_EQ(fresh.kind(), BotKind::dropforge);
    EXPECT_EQ(fresh.parent(), match.nodes.world.get());
    EXPECT_EQ(fresh.position(), (Point{420, 310}));
    EXPECT_EQ(fresh.zRotation(), 1.1);
    EXPECT_EQ(fresh.physicsBody()->velocity, (Vector{12, -8}));
    EXPECT_EQ(fresh.hp, 57);
    EXPECT_EQ(fresh.resources.boostRemaining, 0.7);
    EXPECT_EQ(fresh.resources.shieldRemaining, 1.5);
    EXPECT_EQ(fresh.lastSawTime, 0.4);
    EXPECT_EQ(fresh.lastRamTime, 0.6);
    EXPECT_EQ(fresh.driveAngularVelocity, 0.9);
    ASSERT_TRUE(s.combatants.selectionWeaponReadyAt[1]);
    EXPECT_NEAR(*s.combatants.selectionWeaponReadyAt[1] - s.match.simTime, 0.22, 1e-12);
    EXPECT_EQ(s.combatants.systems[1].kind, BotKind::dropforge);
    // Blocked motion and coupled turns described contacts of the old body, so they start clear,
    // while the saw's next-hit time stays so that a swap does not shorten the pause between saw
    // hits.
    EXPECT_FALSE(s.match.blockedMotion[1]);
    EXPECT_FALSE(s.match.coupledStaticTurns[1]);
    EXPECT_EQ(s.hazards.floorSawNextHit[1], 3.5);
    // The captured pose and the drawn position are already in step with the new node, without
    // waiting for another frame.
    EXPECT_EQ(fresh.pose.origin, fresh.position());
    EXPECT_EQ(fresh.visualPosition(), fresh.position());
    EXPECT_NEAR(s.match.timeLeft, 119, 1e-9);

    // Long after the old strike, a swap leaves no gate.
    s.match.simTime += 5;
    m.scene().adopt(BotKind::wedge, false);
    EXPECT_FALSE(s.combatants.selectionWeaponReadyAt[1]);
}

// Giving a rival makes it a circuit match; giving none clears the flag and leaves the present
// rival in place.
TEST(MatchStart, StartMatchWithAndWithoutACircuit)
{
    RecordedMatch m;
    // Input is switched off first, to show that starting a match switches it on again.
    m.scene().setGameplayInputEnabled(false);
    m.scene().startMatch(BotSelection::keel, BotSelection::wedge);
    EXPECT_TRUE(m.state().match.circuitMatch);
    EXPECT_TRUE(m.scene().gameplayInputEnabled());
    EXPECT_EQ(m.match().player().kind(), BotKind::keel);
    EXPECT_EQ(m.match().opponent().kind(), BotKind::wedge);
    EXPECT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::countdown);

    m.scene().startMatch(BotSelection::dropforge, std::nullopt);
    EXPECT_FALSE(m.state().match.circuitMatch);
    EXPECT_EQ(m.match().opponent().kind(), BotKind::wedge) << "the last circuit rival stays";
    EXPECT_EQ(m.match().player().kind(), BotKind::dropforge);

    std::uint64_t round = m.scene().mechanicsRoundID();
    // A rematch opens a new round, seen in the round ID, with the player's machine unchanged.
    m.scene().rematchSelected();
    EXPECT_EQ(m.scene().mechanicsRoundID(), round + 1);
    EXPECT_EQ(m.match().player().kind(), BotKind::dropforge);
}
