/*
 * Drives whole matches without a display and checks how they start, end and repeat. Pilots supply
 * input before each frame where a test needs it, and the remaining tests leave the player idle or
 * place the machines directly. Every loop has a frame limit, so a match that never finishes fails
 * its test and does not block the run.
 */
#include "ClanktideCore/Match/HeadlessMatch.hpp"
#include "ClanktideCore/Match/Pilots.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;

namespace {

// What two runs are compared by: each HUD snapshot in order, plus the floor saw states and pickup
// index at the end.
struct Recording {
    std::vector<HUDSnapshot> huds;
    std::vector<FloorSawState> saws;
    int pickup = 0;
};

// Plays a fixed number of frames and collects the outcome. The one seed feeds both the match and
// the pilot, so equal arguments leave neither with a different random source.
Recording record(std::uint64_t seed, int frames)
{
    HeadlessMatch::Options options;
    options.seed = seed;
    HeadlessMatch run(options);
    Recording recording;
    // Set before the first frame so that no snapshot sent during the loop is missed.
    run.scene().onHUD = [&](const HUDSnapshot& hud) { recording.huds.push_back(hud); };
    ChasePilot pilot(seed);
    for (int i = 0; i < frames; ++i) {
        pilot.fly(run);
        run.frame(1.0 / 60);
    }
    recording.saws = run.match().state.hazards.floorSawStates;
    recording.pickup = run.match().state.pickup.pickupIndex;
    return recording;
}

} // namespace

TEST(HeadlessMatch, StartsABoutWithItsCountdownAndWarmsUp)
{
    HeadlessMatch::Options options;
    options.player = BotKind::keel;
    options.rival = BotKind::wedge;
    HeadlessMatch run(options);
    EXPECT_EQ(run.match().player().kind(), BotKind::keel);
    EXPECT_EQ(run.match().opponent().kind(), BotKind::wedge);
    EXPECT_EQ(run.scene().lifecycle().phase, HUDMatchPhase::countdown);
    // The limit of 200 frames is about 3.3 s at 60 per second. A countdown that lasts longer
    // leaves the loop and fails the phase check below.
    for (int i = 0; i < 200 && run.scene().lifecycle().phase == HUDMatchPhase::countdown; ++i)
        run.frame(1.0 / 60);
    EXPECT_EQ(run.scene().lifecycle().phase, HUDMatchPhase::fight);
    EXPECT_TRUE(run.scene().prewarming().complete());
    EXPECT_EQ(run.scene().prewarming().failedAttempts, 0);
}

TEST(HeadlessMatch, RunsToAResultWithoutHanging)
{
    // Left idle, the player is worn down by the rival before the clock runs out.
    HeadlessMatch run;
    // The rival holds its special gear, so only the clock decides.
    run.match().state.match.aiSpecialReadyAt = 1e9;
    auto result = run.runToResult(1.0 / 30, 10000);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.title, "VORKA BOT WINS");
    EXPECT_EQ(result.reason, HUDMatchFinishReason::knockout);
    // At 30 frames per second, 3600 frames are 120 s, so the knockout has to come before that.
    EXPECT_LT(result.frames, 3600);

    // Two machines kept apart run to the time limit.
    HeadlessMatch apart;
    auto timed = apart.runToResult(1.0 / 30, 10000, [&] {
        Match& m = apart.match();
        // Both machines are put back into opposite corners by the callback, because a single
        // placement would not stop them from driving together.
        m.opponent().setPosition({m.field().maxX() - 80, m.field().maxY() - 80});
        m.player().setPosition({m.field().minX() + 80, m.field().minY() + 80});
    });
    EXPECT_FALSE(timed.hung);
    EXPECT_EQ(timed.reason, HUDMatchFinishReason::timeLimit);
    EXPECT_GT(timed.frames, 3600);

    HeadlessMatch stuck;
    // With failing renders the match never reaches a result, so the run uses up its 500 frames and
    // reports itself as hung.
    stuck.setRendersFail(true);
    auto never = stuck.runToResult(1.0 / 30, 500);
    EXPECT_TRUE(never.hung);
    EXPECT_EQ(never.frames, 500);
}

TEST(HeadlessMatch, OneSeedReplaysAnotherDiffers)
{
    Recording a = record(7, 400);
    Recording b = record(7, 400);
    // Without this check, two runs that sent no snapshots at all would compare as equal.
    ASSERT_FALSE(a.huds.empty());
    EXPECT_EQ(a.huds, b.huds);
    EXPECT_EQ(a.saws, b.saws);
    Recording c = record(8, 400);
    // A difference in either one is enough, since another seed may still happen to pick the same
    // pickup index.
    EXPECT_TRUE(c.saws != a.saws || c.pickup != a.pickup);
}

TEST(HeadlessMatch, MonkeyPilotNeverBreaksTheMatch)
{
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        HeadlessMatch run;
        // Only the pilot's seed changes between rounds. The match keeps its default options.
        MonkeyPilot pilot(seed);
        for (int i = 0; i < 600; ++i) {
            pilot.fly(run);
            run.frame(1.0 / 60);
            for (CombatantSlot slot : bothSlots) {
                const BotNode& bot = run.match().bot(slot);
                // Stops at the first bad frame, because a NaN or infinite position would spread
                // into everything computed from it.
                ASSERT_TRUE(std::isfinite(bot.position().x) && std::isfinite(bot.position().y));
                ASSERT_GE(bot.hp, 0);
                ASSERT_LE(bot.hp, 100);
            }
        }
    }
}
