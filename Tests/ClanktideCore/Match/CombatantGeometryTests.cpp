/*
 * Checks that the combat geometry a match keeps for each side equals what ComponentMaterial
 * computes afresh from that side's systems state. One test changes the state step by step, through
 * damage, a new machine and a reset; the other compares throughout a seeded fight. Both go through
 * expectFresh, which reads the stored copy directly so that an accessor cannot hide an outdated
 * one.
 */
#include "BusyFight.hpp"
#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/Damage.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

namespace clanktide {
namespace {

using testing::RecordedMatch;

// What the side keeps, read without the accessor's own check.
const CombatantGeometry& kept(Match& m, CombatantSlot slot)
{
    return m.state.combatants.geometry[slotIndex(slot)];
}

void expectFresh(Match& m, CombatantSlot slot)
{
    const CombatantGeometry& g = kept(m, slot);
    const CombatantSystemsState& systems = m.systems(slot);
    // The fields are compared as well, so geometry that claims to match but holds old targets
    // still fails.
    EXPECT_TRUE(g.matches(systems));
    EXPECT_EQ(g.kind, systems.kind);
    EXPECT_EQ(g.targets, ComponentMaterial::targets(systems));
    // The radius is computed from the kept targets, which the line above has already compared with
    // fresh ones.
    EXPECT_EQ(g.targetRadius, ComponentMaterial::radius(g.targets));
    EXPECT_EQ(g.body, ComponentMaterial::body(systems));
    EXPECT_EQ(g.occlusion, ComponentMaterial::occlusion(systems));
}

TEST(CombatantGeometry, RefreshedWhereTheSystemsStateChanges)
{
    RecordedMatch run;
    Match& m = run.match();
    const CombatantSlot rival = CombatantSlot::opponent;
    expectFresh(m, rival);

    // A flush that takes a wheel off.
    const std::string wheel = BotDamageGeometry::of(m.opponent().kind()).wheels().front().id;
    WeaponContact contact;
    contact.componentID = wheel;
    const std::size_t before = kept(m, rival).targets.size();
    // The `false` means not deferred, so the flush has run by the time the call returns.
    applyDamage(m, rival, 400, std::nullopt, std::nullopt, AcceptedDamageEvent::Source::hammer(), contact,
                false, 0.1);
    ASSERT_TRUE(m.systems(rival).detachedComponentIDs.contains(wheel));
    expectFresh(m, rival);
    EXPECT_LT(kept(m, rival).targets.size(), before);

    // Another machine for the side, and a fresh round.
    adopt(m, BotKind::triarch, rival);
    expectFresh(m, rival);
    run.scene().resetSim(false);
    expectFresh(m, rival);
    expectFresh(m, CombatantSlot::player);
}

TEST(CombatantGeometry, MatchesFreshMaterialThroughADamagingFight)
{
    int flushed = 0;
    testing::busyFight(BotKind::triarch, BotKind::kilnjaw, 40, 11, [&](HeadlessMatch& run) {
        Match& m = run.match();
        for (CombatantSlot slot : bothSlots)
            if (!m.systems(slot).detachedComponentIDs.empty() || m.systems(slot).primaryDose > 0) {
                // Counts checks, one per damaged side and frame, so a fight without damage cannot
                // pass unnoticed.
                ++flushed;
                expectFresh(m, slot);
            }
    });
    EXPECT_GT(flushed, 0);
}

} // namespace
} // namespace clanktide
