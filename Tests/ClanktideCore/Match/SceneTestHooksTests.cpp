/*
 * Checks the hooks that let tests and snapshots drive a match by hand: placing machines, forcing
 * weapons, striking, collecting a pickup and laying a plain backdrop. Each test builds its own
 * world-only match, applies a hook and reads the state straight back. The hooks act on a live
 * match, so a paused or finished one has to ignore a strike.
 */
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "ClanktideCore/Match/SceneTestHooks.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace clanktide;
using platform::geometry::Point;

namespace {

// A world-only match needs no host and starts at once, with the default kilnjaw against slagbar
// unless a test adopts other machines.
std::unique_ptr<HeadlessMatch> world(platform::geometry::Size size = {1280, 800})
{
    HeadlessMatch::Options options;
    options.viewSize = size;
    options.worldOnly = true;
    return std::make_unique<HeadlessMatch>(options);
}

} // namespace

TEST(SceneTestHooks, AWorldOnlySceneIsStartedInTheFightWithoutAHost)
{
    auto run = world();
    const MatchState& state = run->match().state;
    EXPECT_TRUE(state.match.started);
    EXPECT_FALSE(state.match.pausedMatch);
    EXPECT_EQ(run->scene().host(), nullptr);
    EXPECT_EQ(run->match().player().kind(), BotKind::kilnjaw);
    EXPECT_EQ(run->match().opponent().kind(), BotKind::slagbar);
}

TEST(SceneTestHooks, PlacingArmsThePlayerDisarmsTheRivalAndTakesThePoses)
{
    auto run = world();
    Match& m = run->match();
    // Both flags start opposite to what the hook should leave, so the checks below cannot pass on
    // values that were already there.
    m.opponent().attacking = true;
    m.player().attacking = false;
    testPlace(m, {400, 300}, {400, 432}, 0.5, std::numbers::pi);
    EXPECT_EQ(m.player().position(), (Point{400, 300}));
    EXPECT_EQ(m.opponent().position(), (Point{400, 432}));
    EXPECT_TRUE(m.player().attacking);
    EXPECT_EQ(m.player().attackCharge, 1);
    EXPECT_FALSE(m.opponent().attacking);
    // The captured pose has to follow the node, or combat tests would work from the place before
    // the move.
    EXPECT_EQ(m.player().pose.origin, (Point{400, 300}));
    EXPECT_EQ(m.player().pose.heading, 0.5);
    EXPECT_EQ(m.opponent().pose.origin, (Point{400, 432}));
    EXPECT_EQ(m.opponent().pose.heading, std::numbers::pi);
}

TEST(SceneTestHooks, ForcingTheHammerPutsItInOrOutOfItsStrikeWindow)
{
    auto run = world();
    run->scene().adopt(BotKind::dropforge, true);
    run->scene().adopt(BotKind::dropforge, false);
    Match& m = run->match();
    testForceWeapon(m, true, false);
    const struct {
        // The rows hold references to the machines, so they are taken after both adoptions. The
        // forced hammer sits at phase 0.24 and angle 0, the idle one at phase 0 and angle -0.9.
        const BotNode& bot;
        bool attacking;
        double charge, phase, angle;
    } cases[] = {{m.player(), true, 1, 0.24, 0}, {m.opponent(), false, 0, 0, -0.9}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.bot.attacking, c.attacking);
        EXPECT_EQ(c.bot.attackCharge, c.charge);
        EXPECT_EQ(c.bot.hammerPhase, c.phase);
        EXPECT_EQ(c.bot.weaponAngle, c.angle);
    }
}

TEST(SceneTestHooks, AStrikeOnAPausedOrFinishedMatchChangesNothing)
{
    // Runs the same strike against a paused match first and a finished one second.
    for (bool finished : {false, true}) {
        auto run = world();
        Match& m = run->match();
        // The machines stand 132 apart and the player's weapon is armed, so a strike that did run
        // would at least move the clock by 0.05.
        testPlace(m, {400, 300}, {400, 432}, 0, std::numbers::pi);
        testForceWeapon(m, true, false);
        if (finished)
            finish(m, "DRAW");
        else
            run->scene().setPaused(true);
        const double time = m.state.match.simTime;
        const double charge = m.player().attackCharge;
        testStrike(m, 0.05);
        EXPECT_EQ(m.state.match.simTime, time) << finished;
        EXPECT_EQ(m.opponent().hp, 100) << finished;
        EXPECT_EQ(m.player().attackCharge, charge) << finished;
    }
}

TEST(SceneTestHooks, AStrikeMovesTheClockByItsStep)
{
    auto run = world();
    Match& m = run->match();
    const double time = m.state.match.simTime;
    testStrike(m, 0.05);
    EXPECT_DOUBLE_EQ(m.state.match.simTime, time + 0.05);
}

TEST(SceneTestHooks, CollectingThePickupOnOfferCollectsItAgain)
{
    auto run = world();
    Match& m = run->match();
    m.opponent().setPosition({1100, 140});
    const DesktopPickup current = DesktopPickup::allCases()[std::size_t(m.state.pickup.pickupIndex)];
    // The second round starts with the pickup already collected, so the hook has to put it on
    // offer again before taking it.
    for (int round = 0; round < 2; ++round) {
        testCollect(m, current);
        EXPECT_TRUE(m.nodes.skill->collected) << round;
        EXPECT_EQ(m.state.pickup.pickupIndex, int(current.index())) << round;
    }
    // Asking for another pickup switches the index to it first.
    testCollect(m, DesktopPickup::power);
    EXPECT_EQ(m.state.pickup.pickupIndex, int(DesktopPickup(DesktopPickup::power).index()));
    EXPECT_TRUE(m.nodes.skill->collected);
}

TEST(SceneTestHooks, TheGraphitePlateLiesUnderEverythingOnce)
{
    // A size other than the default shows that the plate takes its size from the scene.
    auto run = world({900, 600});
    ArenaScene& scene = run->scene();
    scene.showGraphitePlate();
    // The second call must reuse or replace the plate, not stack another one.
    scene.showGraphitePlate();
    EXPECT_EQ(scene.backgroundColor(), Palette::graphite());
    auto plates = scene.childNodes("snapshot-plate");
    ASSERT_EQ(plates.size(), 1u);
    auto plate = std::dynamic_pointer_cast<platform::scene::SpriteNode>(plates.front());
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->zPosition(), -1);
    EXPECT_EQ(plate->size(), (platform::geometry::Size{900, 600}));
    // With its anchor at the corner, a plate at the origin covers the scene from (0, 0) to (900,
    // 600).
    EXPECT_EQ(plate->anchorPoint(), (Point{0, 0}));
    EXPECT_EQ(plate->color(), Palette::graphite());
}
