/*
 * Stages a match through prepareVisualCheckpoint and compares what it leaves with exact places,
 * headings and camera values. The tests build a fight with sized(), pass a checkpoint text to the
 * scene, then read the match and its nodes. expectStaged looks at a machine twice, on its node and
 * in its combat pose, because both have to agree before a strike can sweep from the pictured
 * place. The last test stages twice on one match, where state left by the first call would show.
 */
#include "ClanktideCore/Match/CheckpointStaging.hpp"
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

// With the default pairing neither side is a kilnjaw, slagbar or razorwake, so a kind check for
// one of those cannot pass on a match that staging left alone.
HeadlessMatch::Options sized(Size size, BotKind player = BotKind::keel, BotKind rival = BotKind::compass)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    options.viewSize = size;
    options.player = player;
    options.rival = rival;
    return options;
}

// `struck`: the staged contact was resolved, and a strike that landed spent some of the charge.
void expectStaged(const BotNode& bot, BotKind kind, Point at, double heading, bool struck = false)
{
    EXPECT_EQ(bot.kind(), kind);
    EXPECT_DOUBLE_EQ(bot.position().x, at.x);
    EXPECT_DOUBLE_EQ(bot.position().y, at.y);
    EXPECT_DOUBLE_EQ(bot.zRotation(), heading);
    EXPECT_TRUE(bot.attacking);
    // The upper bound admits 1, so a machine whose own strike did not land passes too; an empty
    // charge fails.
    if (struck) {
        EXPECT_GT(bot.attackCharge, 0);
        EXPECT_LE(bot.attackCharge, 1);
    } else {
        EXPECT_EQ(bot.attackCharge, 1);
    }
    // The combat pose is the staged one: the first sweep starts where the picture stands.
    EXPECT_EQ(bot.pose.kind, kind);
    EXPECT_DOUBLE_EQ(bot.pose.origin.x, at.x);
    EXPECT_DOUBLE_EQ(bot.pose.origin.y, at.y);
    EXPECT_DOUBLE_EQ(bot.pose.heading, heading);
}

} // namespace

TEST(CheckpointStaging, ArenaGameplayIsKilnjawAgainstSlagbarWhateverWasAdopted)
{
    // The three pairings have both machines wrong, both present on swapped sides, and both already
    // right.
    for (auto [player, rival] :
         {std::pair{BotKind::keel, BotKind::compass}, std::pair{BotKind::slagbar, BotKind::kilnjaw},
          std::pair{BotKind::kilnjaw, BotKind::slagbar}}) {
        RecordedMatch run(sized({1280, 800}, player, rival));
        ArenaScene& scene = run.scene();
        scene.prepareVisualCheckpoint("arena-gameplay");
        SCOPED_TRACE(std::string(BotKind(player).rawValue()));
        expectStaged(run.match().player(), BotKind::kilnjaw, {430, 260}, -std::numbers::pi / 2, true);
        expectStaged(run.match().opponent(), BotKind::slagbar, {559, 260}, 0.2, true);
        // The staged contact lands once, with its damage.
        EXPECT_LT(std::min(run.match().player().hp, run.match().opponent().hp), 100);
        // The qualified call reads the pause flag of the base node, whatever ArenaScene declares
        // under the same name.
        EXPECT_TRUE(scene.platform::scene::Node::isPaused());
        EXPECT_FALSE(run.match().opponent().isHidden());
        EXPECT_FALSE(run.state().match.matchOver);
        auto camera = run.match().nodes.arenaCamera;
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->xScale(), 1);
        // Half of 1280 by 800: at scale 1 the camera sits on the middle of the view.
        EXPECT_EQ(camera->position(), Point(640, 400));
    }
}

TEST(CheckpointStaging, CloseupFramesThePlayerAloneAtSeventyTwoPercent)
{
    struct Case {
        Size size;
        double k;
    };
    // The sizes share one aspect ratio, so width and height give the same factor: 1920 / 1280 and
    // 1200 / 800 are both 1.5.
    for (const Case& c : {Case{{1280, 800}, 1}, Case{{2560, 1600}, 2}, Case{{1920, 1200}, 1.5}}) {
        RecordedMatch run(sized(c.size));
        Match& m = run.match();
        run.scene().prepareVisualCheckpoint("bot-closeup-razorwake");
        SCOPED_TRACE(c.size.width);
        const Size world = m.worldSize();
        expectStaged(m.player(), BotKind::razorwake, {0.44 * world.width, 0.48 * world.height}, 0.2);
        EXPECT_EQ(checkpointCloseupFactor(c.size), c.k);
        EXPECT_TRUE(m.opponent().isHidden());
        EXPECT_TRUE(m.nodes.shadows[slotIndex(CombatantSlot::opponent)]->isHidden());
        EXPECT_TRUE(m.nodes.skill->isHidden());

        // The grown frame, seen through the camera, fills 72 % of the view in its tighter direction.
        Rect frame = m.player().accumulatedFrame(*m.nodes.world).insetBy(-8, -8);
        auto camera = m.nodes.arenaCamera;
        // The frame was measured in the world node's space, so its centre is converted to scene
        // space before it is compared with the camera.
        Point centre = run.scene().convertPoint(frame.center(), *m.nodes.world);
        EXPECT_NEAR(camera->position().x, centre.x, 1e-9);
        EXPECT_NEAR(camera->position().y, centre.y, 1e-9);
        // Scene points per world point along the frame (the projection may scale the world).
        Point a = run.scene().convertPoint(frame.origin, *m.nodes.world);
        Point b = run.scene().convertPoint({frame.maxX(), frame.maxY()}, *m.nodes.world);
        // A smaller camera scale magnifies: a span of 460.8 scene points at scale 0.5 covers 921.6
        // of a 1280 wide view, which is 0.72.
        double shownWidth = std::abs(b.x - a.x) / camera->xScale() / c.size.width;
        double shownHeight = std::abs(b.y - a.y) / camera->yScale() / c.size.height;
        EXPECT_NEAR(std::max(shownWidth, shownHeight), checkpointCloseupFill, 1e-9);
    }
}

TEST(CheckpointStaging, CloseupFactorHasAFloor)
{
    // 40 / 1280 and 30 / 800 are both below 0.04, so the floor of 0.05 decides.
    EXPECT_EQ(checkpointCloseupFactor({40, 30}), 0.05);
    // The height alone would give 2 and the width gives 1: the smaller one counts.
    EXPECT_EQ(checkpointCloseupFactor({1280, 1600}), 1);
}

TEST(CheckpointStaging, OtherTextsOnlyPlaceTheMachinesTheSceneHas)
{
    RecordedMatch run(sized({1280, 800}, BotKind::keel, BotKind::compass));
    Match& m = run.match();
    // The upper-case name selects no machine, so the adopted pair stays, both are placed, and
    // neither is struck: their charges must be exactly 1.
    run.scene().prepareVisualCheckpoint("bot-closeup-RAZORWAKE");
    const Size world = m.worldSize();
    expectStaged(m.player(), BotKind::keel, {0.44 * world.width, 0.48 * world.height}, 0.2);
    expectStaged(m.opponent(), BotKind::compass, {0.61 * world.width, 0.54 * world.height},
                 -std::numbers::pi / 2);
    EXPECT_FALSE(m.opponent().isHidden());
    EXPECT_EQ(m.nodes.arenaCamera->xScale(), 1);
    EXPECT_TRUE(run.scene().platform::scene::Node::isPaused());
}

TEST(CheckpointStaging, StagingAgainAfterACloseupShowsTheRivalAgain)
{
    RecordedMatch run(sized({1280, 800}));
    // The close-up hides the rival and its shadow and moves the camera in, which gives the second
    // staging something to undo.
    run.scene().prepareVisualCheckpoint("bot-closeup-keel");
    run.scene().prepareVisualCheckpoint("arena-gameplay");
    EXPECT_FALSE(run.match().opponent().isHidden());
    EXPECT_FALSE(run.match().nodes.shadows[slotIndex(CombatantSlot::opponent)]->isHidden());
    EXPECT_EQ(run.match().nodes.arenaCamera->xScale(), 1);
}
