/*
 * Checks the arena scene from outside: when it starts a match, how its nodes are nested, and what
 * input switches, resizing and coordinate conversion leave behind. The first test builds scenes by
 * hand and presents them in hosts of various sizes, since presenting is what starts a match. The
 * others take a running match from the shared fixture and compare its state before and after a
 * call.
 */
#include "ClanktideCore/Match/FrameLoop.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Size;

TEST(ArenaScene, StartsOnlyInAViewLargerThanTheGate)
{
    struct Case {
        Size view;
        bool starts;
    };
    // Both sides must be larger than 280 by 220, so a side equal to its limit is refused. Infinite
    // and NaN widths are refused too.
    const Case cases[] = {
        {{280, 800}, false},          {{1280, 220}, false},
        {{281, 221}, true},           {{std::numeric_limits<double>::infinity(), 800}, false},
        {{std::nan(""), 800}, false},
    };
    for (const Case& c : cases) {
        auto scene = ArenaScene::make(c.view, false);
        EXPECT_FALSE(scene->decidedResultTitle());
        EXPECT_FALSE(scene->resultPresentationPending());
        platform::scene::FrameHost host(c.view);
        host.presentScene(scene);
        const MatchState& state = scene->match().state;
        EXPECT_EQ(state.match.started, c.starts) << c.view.width << " x " << c.view.height;
        // A refused view has no round, so the checks below would mean nothing.
        if (!c.starts) continue;
        EXPECT_EQ(scene->lifecycle().phase, HUDMatchPhase::fight);
        EXPECT_EQ(state.match.timeLeft, 120);
        EXPECT_EQ(scene->mechanicsRoundID(), 1u);
    }
}

TEST(ArenaScene, BuildsItsWorldTree)
{
    RecordedMatch m;
    ArenaScene& scene = m.scene();
    auto root = scene.childNode("arena-projection");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children().size(), 1u);
    // An intermediate node sits between the projection and the world, hence the step through the
    // only child.
    auto world = root->children()[0]->childNode("logical-arena-world");
    ASSERT_TRUE(world);
    // Compared by address: the tree must hold the very node that the match uses.
    EXPECT_EQ(world.get(), m.match().nodes.world.get());
    EXPECT_TRUE(world->childNode("arena-backdrop"));
    EXPECT_EQ(m.match().player().parent(), world.get());
    EXPECT_EQ(m.match().opponent().parent(), world.get());
    EXPECT_EQ(world->childNodes("spike-comb").size(), 2u);
    // The arena is seen from above, so no direction may pull on the machines.
    EXPECT_EQ(scene.physicsWorld().gravity.dx, 0);
    EXPECT_EQ(scene.physicsWorld().gravity.dy, 0);
    EXPECT_EQ(scene.camera().get(), m.match().nodes.arenaCamera.get());
}

TEST(ArenaScene, ClearFloorSetsTheFloorInPlace)
{
    RecordedMatch m;
    // Fetched once and kept, so the alpha below is read from the same node after each switch; a
    // replaced floor would keep its old value.
    auto floor = m.match().nodes.backdrop->childNode("arena-floor-material");
    ASSERT_TRUE(floor);
    // Switching back and forth shows that neither setting sticks.
    for (bool clear : {true, false, true}) {
        m.scene().setClearFloor(clear);
        EXPECT_EQ(m.match().nodes.backdrop->clearFloor(), clear);
        EXPECT_DOUBLE_EQ(floor->alpha(), clear ? 0.38 : 0.84);
    }
}

TEST(ArenaScene, TurningInputOffClearsHeldInputButKeepsTheLatch)
{
    RecordedMatch m;
    MatchState& s = m.state();
    s.input.keys = {13, 49};
    s.input.mouseHeld = s.input.specialPressed = s.input.pendingStrike = s.input.aimArmed = true;
    // Set apart from the flags above because it must survive the switch.
    s.input.primaryLatched = true;
    m.match().player().attacking = m.match().opponent().attacking = true;
    m.scene().setGameplayInputEnabled(false);
    EXPECT_TRUE(s.input.keys.empty());
    EXPECT_FALSE(s.input.mouseHeld || s.input.specialPressed || s.input.pendingStrike || s.input.aimArmed);
    EXPECT_FALSE(m.match().player().attacking || m.match().opponent().attacking);
    EXPECT_TRUE(s.input.primaryLatched);
    m.scene().setGameplayInputEnabled(true);
    // Turning input on again must not bring back keys held before.
    EXPECT_TRUE(s.input.keys.empty());
}

TEST(ArenaScene, ResizeKeepsTheMatchAndRecordsTheNewWorld)
{
    RecordedMatch m;
    Size before = m.state().layout.laidOutWorldSize;
    std::uint64_t round = m.scene().mechanicsRoundID();
    m.run.host().setViewSize({1600, 900});
    // The same round number shows that resizing did not start a new match.
    EXPECT_EQ(m.scene().mechanicsRoundID(), round);
    EXPECT_NE(m.state().layout.laidOutWorldSize, before);
    // Smaller than the size needed to start, but the match is already running. The world must not
    // shrink to the bare view size.
    m.run.host().setViewSize({200, 100});
    EXPECT_NE(m.state().layout.laidOutWorldSize, Size(200, 100));
}

TEST(ArenaScene, ConversionsRoundTrip)
{
    RecordedMatch m;
    platform::geometry::Point p{123, 456};
    // The two conversions must undo each other, apart from rounding.
    platform::geometry::Point back = m.scene().worldPoint(m.scene().scenePoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
}
