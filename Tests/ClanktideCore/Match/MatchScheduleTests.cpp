/*
 * Pins down the seeded parts of match setup: floor saw waits, the per-round random streams, strike
 * intervals and the order of arena bouts. The same seed must give the same round, so several tests
 * compare exact numbers while others sweep many seeds and check ranges. The saw tests take a seed,
 * build four saw states from it and advance copies of them through time. The circuit test feeds
 * match results in one at a time and watches the bout index move.
 */
#include "ClanktideCore/Match/MatchRandom.hpp"
#include "ClanktideCore/Match/MatchSchedules.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace clanktide;

TEST(FloorSawSchedules, SeedZeroGivesTheKnownFirstWaits)
{
    // The pinned numbers cover both the waits and the generator states left behind. A change in
    // how many draws each saw makes, or in their order, would shift later rests even if the first
    // waits still matched, and the generator check shows that.
    auto states = floorSawSchedules(0);
    const double waits[] = {3.8800628128297117, 4.1788483048968335, 3.472644906669642, 5.454355225320996};
    const std::uint64_t generators[] = {0x6fecc3ec50dd6918ull, 0x41a20e1f2270561bull, 0x13575851f403431eull,
                                        0xe50ca284c5963021ull};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(states[i].remaining, waits[i]) << i;
        // Nothing has elapsed yet, so the whole rest still remains and the two fields must be
        // exactly equal.
        EXPECT_EQ(states[i].duration, states[i].remaining);
        EXPECT_EQ(states[i].randomState, generators[i]) << i;
        EXPECT_EQ(states[i].phase, FloorSawPhase::retracted);
        EXPECT_EQ(states[i].bladePhase, 0);
    }
    auto one = floorSawSchedules(1);
    const double oneWaits[] = {4.411240465163491, 3.1881588181276834, 5.670732734805975, 7.540968660470031};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(one[i].remaining, oneWaits[i]) << i;
}

// Two ranges are checked over 50 seeds: the opening wait lies in [3, 8) and the rest after one
// full cycle in [5, 11). The upper bounds are exclusive.
TEST(FloorSawSchedules, FirstWaitsAreShortLaterRestsLonger)
{
    MatchRandom random;
    random.setFixedSeed(77);
    for (int round = 0; round < 50; ++round) {
        random.setFixedSeed(std::uint64_t(round) * 0x2545F4914F6CDD1Dull);
        random.beginRound();
        for (FloorSawState saw : floorSawSchedules(random.floorSawSeed)) {
            EXPECT_GE(saw.remaining, 3);
            EXPECT_LT(saw.remaining, 8);
            // Through the first rest and the rise-and-sink cycle to the next rest.
            saw.advance(saw.remaining);
            // The four steps are the lengths of the phases between two rests, 3.2 s together. Each
            // call ends one phase exactly, so changing a phase length in the saw must be matched
            // here.
            for (double length : {1.0, 0.3, 1.5, 0.4})
                saw.advance(length);
            // The duration below is a rest length only while the saw is retracted, so a wrong
            // phase ends the test before the ranges are read.
            ASSERT_EQ(saw.phase, FloorSawPhase::retracted);
            EXPECT_GE(saw.duration, 5);
            EXPECT_LT(saw.duration, 11);
        }
    }
}

// A fixed seed makes beginRound rebuild the same streams each time; with no fixed seed, the round
// takes a new seed from seedSource.
TEST(MatchRandom, FixedSeedReplaysEveryRoundOthersDiffer)
{
    MatchRandom a;
    a.setFixedSeed(42);
    a.beginRound();
    SplitMix64 pickups = a.pickups;
    std::uint64_t saws = a.floorSawSeed;
    // One draw moves the stream off its starting state, so the next comparison proves that
    // beginRound rewinds it.
    a.pickups.next();
    a.beginRound();
    EXPECT_EQ(a.pickups.state, pickups.state);
    EXPECT_EQ(a.floorSawSeed, saws);
    // Effects run on a stream of their own, so cosmetic draws do not change which pickups appear.
    EXPECT_NE(a.effects.state, a.pickups.state);

    MatchRandom b;
    b.setFixedSeed(43);
    b.beginRound();
    EXPECT_NE(b.floorSawSeed, saws);

    // Without a fixed seed each round asks the source.
    MatchRandom c;
    std::uint64_t next = 5;
    // The counter shows that a round asks the source once: the rounds return 5 and then 6, where a
    // second request per round would skip a number.
    c.seedSource = [&] { return next++; };
    EXPECT_EQ(c.beginRound(), 5u);
    EXPECT_EQ(c.beginRound(), 6u);
}

TEST(MatchRandom, BelowStaysInRangeAndReachesEveryValue)
{
    // The stream starts from a fixed state, so the 600 draws are the same on each run and the test
    // cannot fail by chance.
    SplitMix64 stream{9};
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) {
        int v = MatchRandom::below(stream, 6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(MatchRandom::below(stream, 1), 0);
    // A bound of zero has no value in range; the call answers 0, so a caller picking from an empty
    // list must check for that itself.
    EXPECT_EQ(MatchRandom::below(stream, 0), 0);
}

TEST(StrikeInterval, TableByMachineAndMechanism)
{
    struct Case {
        BotKind kind;
        double interval;
    };
    for (Case c : {Case{BotKind::kilnjaw, 0.32}, Case{BotKind::slagbar, 0.32}, Case{BotKind::keel, 0.32},
                   Case{BotKind::dropforge, 0.48}, Case{BotKind::wedge, 0.40}})
        EXPECT_EQ(strikeInterval(c.kind), c.interval) << c.kind.rawValue();
    // The exact table above names five kinds; this loop holds the remaining ones to 0.30 to 0.80 s
    // too, so a newly added machine is checked without editing the test.
    for (BotKind kind : BotKind::allCases()) {
        double interval = strikeInterval(kind);
        EXPECT_GE(interval, 0.30) << kind.rawValue();
        EXPECT_LE(interval, 0.80) << kind.rawValue();
    }
}

// The circuit moves on only when the player's slot wins, and it stops at the last of three bouts.
TEST(ArenaCircuit, WalksThreeBoutsOnWinsOnly)
{
    ArenaCircuit circuit(BotSelection::kilnjaw);
    EXPECT_EQ(circuit.index(), 0);
    EXPECT_EQ(circuit.bout().rival, BotSelection::wedge);
    EXPECT_EQ(circuit.bout().tip, "Circle the scoop and attack from the side.");
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(circuit.next());
    EXPECT_EQ(circuit.next()->rival, BotSelection::keel);

    struct Step {
        HUDMatchResult result;
        int index;
    };
    // Each step gives a result and the index expected after it: a loss and a draw stay at 0, a win
    // moves to 1, a draw stays there, a win moves to 2, and a further win at the last bout stays
    // at 2.
    const Step walk[] = {
        {HUDMatchResult::winner(HUDCombatantSlot::opponent), 0},
        {HUDMatchResult::draw(), 0},
        {HUDMatchResult::winner(HUDCombatantSlot::player), 1},
        {HUDMatchResult::draw(), 1},
        {HUDMatchResult::winner(HUDCombatantSlot::player), 2},
        {HUDMatchResult::winner(HUDCombatantSlot::player), 2},
    };
    for (const Step& step : walk) {
        circuit.advance(step.result);
        EXPECT_EQ(circuit.index(), step.index);
    }
    EXPECT_EQ(circuit.bout().rival, BotSelection::dropforge);
    EXPECT_EQ(circuit.bout().tip, "Bait the hammer swing, then close during recovery.");
    EXPECT_FALSE(circuit.next());
    EXPECT_EQ(circuit.machine(), BotSelection::kilnjaw);
    EXPECT_EQ(ArenaCircuit::bouts()[1].tip, "Its spinning disk is on the tail. Approach the nose.");
}
