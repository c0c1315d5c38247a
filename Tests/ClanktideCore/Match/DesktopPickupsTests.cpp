/*
 * Each test sets the match clock and the machines by hand, then lets updatePickup or
 * relocatePickup act on the match's one pickup. Its kind and deadlines sit in the pickup state,
 * its place and collected flag in the skill node, so the checks read both. The order matters:
 * place machines and pickup first, then run an update, because a touch is judged at that update.
 * Most effects are stored as end times on the match clock.
 */
#include "ClanktideCore/Match/DesktopPickups.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;

namespace {

// Both machines parked in the lower corners, away from the housing's spots.
void park(RecordedMatch& m)
{
    m.match().player().setPosition({140, 140});
    m.match().opponent().setPosition({1140, 140});
}

// Sets the clock to an absolute time instead of advancing it, so a test can jump straight to a
// deadline or run two updates at the same moment.
void at(RecordedMatch& m, double now)
{
    m.state().match.simTime = now;
    updatePickup(m.match());
}

} // namespace

TEST(DesktopPickups, AnIgnoredPickupChangesKindAndPlaceEveryNineSeconds)
{
    RecordedMatch m;
    park(m);
    relocatePickup(m.match());
    const SkillFile& skill = *m.match().nodes.skill;
    int index = m.state().pickup.pickupIndex;
    Point place = skill.position();
    // Just short of the first deadline at 9, so neither kind nor place may move yet.
    at(m, 8.99);
    EXPECT_EQ(m.state().pickup.pickupIndex, index);
    for (double now : {9.0, 18.0, 27.0}) {
        at(m, now);
        // Six kinds in a ring: index 5 is followed by 0.
        index = (index + 1) % 6;
        EXPECT_EQ(m.state().pickup.pickupIndex, index) << now;
        EXPECT_NE(skill.position(), place) << now;
        EXPECT_DOUBLE_EQ(m.state().pickup.nextPickupCycle, now + 9);
        const auto field = m.match().field();
        // The margins of 57 and 65 on each side are the same ones that shrink the area by 114 and
        // 130 in the last test.
        EXPECT_GE(skill.position().x, field.minX() + 57);
        EXPECT_LE(skill.position().x, field.maxX() - 57);
        EXPECT_GE(skill.position().y, field.minY() + 65);
        EXPECT_LE(skill.position().y, field.maxY() - 65);
        place = skill.position();
        // An update in mid-period, such as 13 after 9, must change nothing; an extra step here
        // would put the next round's index one too far.
        at(m, now + 4);
    }
}

TEST(DesktopPickups, TheShieldAtTenSeconds)
{
    RecordedMatch m;
    park(m);
    SkillFile& skill = *m.match().nodes.skill;
    m.state().pickup.pickupIndex = 0; // the shield
    // Keeps the nine-second cycle from firing at 10. It also falls due while the pickup is hidden,
    // and the checks at 21.99 and 22 show that this neither brings it back early nor skips a kind.
    m.state().pickup.nextPickupCycle = 19;
    skill.setPosition(m.match().player().position());
    at(m, 10);
    EXPECT_TRUE(skill.collected);
    EXPECT_TRUE(skill.isHidden());
    // The shield holds a remaining time of 6, not an end time, which would read 16 here.
    EXPECT_EQ(m.match().player().resources.shieldRemaining, 6);
    ASSERT_TRUE(m.state().pickup.pickupNotice.has_value());
    EXPECT_EQ(m.state().pickup.pickupNotice->text, "SHIELD ACTIVE");
    EXPECT_DOUBLE_EQ(m.state().pickup.pickupNotice->until, 11.8);
    // Collected at 10 and away for 12 seconds.
    EXPECT_DOUBLE_EQ(m.state().pickup.pickupAvailableAt, 22);
    at(m, 21.99);
    EXPECT_TRUE(skill.isHidden());
    at(m, 22);
    EXPECT_FALSE(skill.collected);
    EXPECT_FALSE(skill.isHidden());
    EXPECT_EQ(m.state().pickup.pickupIndex, 1) << "it returns as the next kind, the power pack";
    m.match().player().setPosition(skill.position());
    // The same moment again: the update before brought the pickup back, and this one sees the
    // player on it. The power then ends at 22 + 8 = 30.
    at(m, 22);
    EXPECT_TRUE(skill.collected);
    EXPECT_DOUBLE_EQ(m.match().condition(CombatantSlot::player).power, 30);
    EXPECT_EQ(m.state().pickup.pickupNotice->text, "POWER PACK ACTIVE");
}

TEST(DesktopPickups, EffectsAndTheirNotices)
{
    struct Case {
        DesktopPickup pickup;
        const char* notice;
    };
    const Case cases[] = {
        {DesktopPickup::shield, "SHIELD ACTIVE"},        {DesktopPickup::power, "POWER PACK ACTIVE"},
        {DesktopPickup::clutter, "FILE CLUTTER ACTIVE"}, {DesktopPickup::cage, "WINDOW CAGE ACTIVE"},
        {DesktopPickup::malware, "MALWARE ACTIVE"},      {DesktopPickup::xp, "XP SLOW MODE ACTIVE"},
    };
    for (const Case& c : cases) {
        // A fresh match for each kind, so no collected flag, notice or effect carries over.
        RecordedMatch m;
        park(m);
        m.state().pickup.pickupIndex = int(c.pickup.index());
        m.state().pickup.nextPickupCycle = 100;
        m.match().nodes.skill->setPosition(m.match().player().position());
        at(m, 10);
        ASSERT_TRUE(m.state().pickup.pickupNotice.has_value());
        EXPECT_EQ(m.state().pickup.pickupNotice->text, c.notice);
    }

    RecordedMatch m;
    park(m);
    ArenaCondition& rival = m.match().condition(CombatantSlot::opponent);
    m.state().match.simTime = 10;
    // Malware at time 10 would by itself end at 12, so the later end of 15 has to survive, while
    // the reversal still starts and runs to 10 + 15 = 25.
    rival.off = 15; // already offline
    applyPickup(m.match(), DesktopPickup::malware, CombatantSlot::player);
    EXPECT_EQ(rival.off, 15);
    EXPECT_EQ(rival.reverse, 25);
    applyPickup(m.match(), DesktopPickup::cage, CombatantSlot::player);
    EXPECT_EQ(rival.cageOrigin, m.match().opponent().position());
    EXPECT_EQ(rival.cage, 15);
    applyPickup(m.match(), DesktopPickup::clutter, CombatantSlot::opponent);
    EXPECT_EQ(m.match().condition(CombatantSlot::player).clutter, 16) << "the rival's pickup hits the player";
}

TEST(DesktopPickups, BothTouchingThePlayerCollects)
{
    RecordedMatch m;
    park(m);
    m.match().opponent().setPosition({160, 140});
    m.state().pickup.pickupIndex = 4; // malware
    m.state().pickup.nextPickupCycle = 100;
    // Halfway between the machines, 10 from each centre, so distance can't settle who gets it.
    m.match().nodes.skill->setPosition({150, 140});
    at(m, 10);
    EXPECT_TRUE(m.match().nodes.skill->collected);
    EXPECT_EQ(m.match().condition(CombatantSlot::opponent).off, 12) << "the player took it";
    EXPECT_TRUE(m.state().pickup.pickupNotice.has_value());
}

TEST(DesktopPickups, RelocationIsSeededAndClearOfMachines)
{
    RecordedMatch a;
    RecordedMatch b;
    for (RecordedMatch* m : {&a, &b}) {
        park(*m);
        // Seeded after parking and right before the draw, so both matches start from the same
        // stream and the same obstacles.
        m->match().random.pickups = SplitMix64{7};
        relocatePickup(m->match());
    }
    EXPECT_EQ(a.match().nodes.skill->position(), b.match().nodes.skill->position());
    const Point p = a.match().nodes.skill->position();
    const BotNode& player = a.match().player();
    EXPECT_GE(std::hypot(p.x - player.position().x, p.y - player.position().y), player.touchReach() + 35);
}

TEST(DesktopPickups, WhenEverySpotIsCrowdedTheBestOfTheFortyEightIsTaken)
{
    RecordedMatch m;
    park(m);
    Match& match = m.match();
    // Floor-saw hazard points every 60 points: no spot is 85 clear of one.
    std::vector<HazardLayout::FloorSawAnchor>& saws = m.state().hazards.floorSawAnchors;
    saws.clear();
    const platform::geometry::Rect field = match.field();
    // The farthest any floor point can be from this grid is half a cell's diagonal, about 42.4,
    // well under 85. Running 60 past the far edges covers the strip beyond the last full cell.
    for (double x = field.minX(); x <= field.maxX() + 60; x += 60)
        for (double y = field.minY(); y <= field.maxY() + 60; y += 60)
            saws.push_back({0, {x, y}, 0});

    // The same 48 candidates, drawn from a copy of the stream, each scored by its worst clearance.
    std::vector<Point> hazards;
    for (const auto& saw : saws)
        hazards.push_back(saw.center);
    for (const auto& hammer : m.state().hazards.hammerAnchors)
        hazards.push_back(hammer.pivot);
    hazards.push_back(match.nodes.saw->position());
    // Old place and stream are both copied before relocatePickup runs, since that call moves the
    // pickup and advances the stream.
    const Point old = match.nodes.skill->position();
    SplitMix64 stream = match.random.pickups;
    const platform::geometry::Rect area{field.minX() + 57, field.minY() + 65, field.width() - 114,
                                        field.height() - 130};
    auto clearance = [&](Point c) {
        // The new place should be at least 0.3 of the area's shorter side from the old one; a
        // negative result is the shortfall.
        double worst = std::hypot(c.x - old.x, c.y - old.y) - 0.3 * std::min(area.width(), area.height());
        for (Point h : hazards)
            worst = std::min(worst, std::hypot(c.x - h.x, c.y - h.y) - 85);
        for (CombatantSlot slot : bothSlots) {
            const BotNode& bot = match.bot(slot);
            worst = std::min(worst, std::hypot(c.x - bot.position().x, c.y - bot.position().y) -
                                        bot.touchReach() - 35);
        }
        return worst;
    };
    Point best;
    double bestScore = -1e9;
    for (int i = 0; i < 48; ++i) {
        // Braces evaluate left to right, so x takes the first draw and y the second. Swapping them
        // would give other candidates.
        const Point c{area.minX() + stream.nextUnit() * area.width(),
                      area.minY() + stream.nextUnit() * area.height()};
        const double score = clearance(c);
        ASSERT_LT(score, 0);
        // Strictly greater, so the earliest candidate wins a tie.
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    relocatePickup(match);
    EXPECT_EQ(match.nodes.skill->position(), best);
    EXPECT_EQ(match.random.pickups.next(), stream.next()) << "all 48 candidates were drawn";
}
