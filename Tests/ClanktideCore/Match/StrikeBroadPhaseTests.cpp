/*
 * Checks that the strike and motion shortcuts change speed and not results. One test replays whole
 * fights with one shortcut off at a time and compares their digests slice by slice with a run that
 * has both on. The other draws random near-contact steps and asks the broad-phase and the full
 * sweep about the same four poses, which catches a wrongly skipped step directly. Seeds are fixed,
 * so a failing case comes back on the next run.
 */
#include "BusyFight.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/StrikeBroadPhase.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/WeaponHit.hpp"
#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;
using testing::busyFight;
using testing::busyPairings;
using testing::Digest;

// The literal forms for one scope: every step swept, every overlap clipped afresh.
struct Literal {
    explicit Literal(bool sweepAll, bool clipAll)
    {
        StrikeBroadPhase::setEnabled(!sweepAll);
        setAcceptedMotionShortcuts(!clipAll);
    }
    // Turns both shortcuts on whatever they were before, so a nested scope would end the outer
    // one's effect early.
    ~Literal()
    {
        StrikeBroadPhase::setEnabled(true);
        setAcceptedMotionShortcuts(true);
    }
};

std::vector<std::uint64_t> replay(BotKind player, BotKind rival, std::uint64_t seed)
{
    std::vector<std::uint64_t> digests;
    Digest digest;
    busyFight(player, rival, 20, seed, [&](HeadlessMatch& run) {
        // One digest takes the slices in turn and its value is stored after each, so comparing two
        // replays also compares how many slices they ran.
        digest.add(run.match());
        digests.push_back(digest.value);
    });
    return digests;
}

TEST(StrikeBroadPhase, BusyFightsReplayBitForBitWithoutTheShortcuts)
{
    for (const auto& [player, rival] : busyPairings()) {
        const std::vector<std::uint64_t> with = replay(player, rival, 3);
        // Two empty replays would compare equal, so an empty one has to fail here.
        ASSERT_FALSE(with.empty());
        for (auto [sweepAll, clipAll] : {std::pair{true, false}, std::pair{false, true}}) {
            Literal literal(sweepAll, clipAll);
            EXPECT_EQ(replay(player, rival, 3), with) << player.rawValue() << " vs " << rival.rawValue()
                                                      << (sweepAll ? ", all swept" : ", all clipped");
        }
    }
}

// A pose of `kind` for a step: live, with its weapon somewhere in its cycle.
WeaponPose randomPose(BotKind kind, Point at, SplitMix64& random)
{
    WeaponPose pose{kind, at, (random.nextUnit() * 2 - 1) * std::numbers::pi, 0, true, 1.5};
    // Committed weapons start no later than 0.9, which leaves room for the 0.1 that a step can add
    // before the cap of 1. Others turn either way: a draw of 0.75 gives a spin of 10.
    pose.spin = WeaponHit::committed(kind) ? random.nextUnit() * 0.9 : random.nextUnit() * 40 - 20;
    return pose;
}

// The step onward: a small move and turn, and for half the steps the weapon's own motion.
WeaponPose stepped(const WeaponPose& from, bool spins, SplitMix64& random)
{
    WeaponPose to = from;
    to.origin = {from.origin.x + (random.nextUnit() * 2 - 1) * 6,
                 from.origin.y + (random.nextUnit() * 2 - 1) * 6};
    to.heading = from.heading + (random.nextUnit() * 2 - 1) * 0.2;
    if (spins) {
        // A committed weapon only moves forward in its cycle, while the others may change spin by
        // up to 1.5 in either direction.
        if (WeaponHit::committed(from.kind))
            to.spin = std::min(from.spin + random.nextUnit() * 0.1, 1.0);
        else
            to.spin = from.spin + (random.nextUnit() * 2 - 1) * 1.5;
    }
    return to;
}

// Near-contact steps between every machine and a few defenders: whenever the sweep finds a contact,
// the broad-phase let the step through.
TEST(StrikeBroadPhase, NeverSkipsAStepTheSweepWouldHit)
{
    SplitMix64 random{20261219};
    int contacts = 0, skipped = 0;
    for (BotKind kind : BotKind::allCases()) {
        for (BotKind defenderKind : {BotKind::kilnjaw, BotKind::wedge, BotKind::triarch, BotKind::splitjaw}) {
            CombatantGeometry attacker(CombatantSystemsState{kind});
            CombatantGeometry defender(CombatantSystemsState{defenderKind});
            // The 1.5 matches the last value randomPose puts in each pose; change them together or
            // the distances below no longer straddle contact.
            const double reach = 1.5 * (BotMaterial::weaponBounds(kind).radius + defender.targetRadius);
            for (int i = 0; i < 220; ++i) {
                const double angle = random.nextUnit() * 2 * std::numbers::pi;
                // For draws from 0 to 1 the distance runs from 0.35 to 1.1 of the reach. A reach
                // of 100 gives 35 to 110, from deep overlap to just beyond touching.
                const double d = reach * (0.35 + random.nextUnit() * 0.75);
                const WeaponPose from = randomPose(kind, {400, 400}, random);
                const WeaponPose defenderFrom =
                    randomPose(defenderKind, {400 + d * std::cos(angle), 400 + d * std::sin(angle)}, random);
                const bool spins = i % 2 == 0;
                const WeaponPose to = stepped(from, spins, random);
                const WeaponPose defenderTo = stepped(defenderFrom, false, random);
                const bool may =
                    StrikeBroadPhase::mayStrike(from, to, defenderFrom, defenderTo, attacker, defender);
                const auto hit = WeaponHit::sweepContact(from, to, defenderFrom, defenderTo,
                                                         &defender.targets, &attacker.occlusion);
                // The check goes one way only: the broad-phase may pass a step that the sweep then
                // finds empty, which costs time but not correctness.
                if (hit) {
                    ++contacts;
                    EXPECT_TRUE(may) << kind.rawValue() << " on " << defenderKind.rawValue() << " case " << i;
                }
                if (!may) ++skipped;
            }
        }
    }
    // The cases must both touch and miss often enough to mean something.
    EXPECT_GT(contacts, 1000);
    // A broad-phase that let everything through would satisfy the check in the loop, so it must
    // also have skipped a good share.
    EXPECT_GT(skipped, 1000);
}

} // namespace
} // namespace clanktide
