/*
 * Checks when a match may be paused and what a pause, a checkpoint clear, a focus loss and a
 * hidden view do to it. Two effects are kept apart: pausedMatch freezes the match, while a change
 * of presentationGeneration cancels a result that is waiting to be reported. The stage helper
 * reaches each situation through real calls and steps, and the table tries each operation in each
 * situation.
 */
#include "ClanktideCore/Match/MatchPause.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Vector;

namespace {

// A failing row prints both enums as numbers counted from 0, so "3 3" is a focus loss while the
// result is pending. Reordering them changes what those messages mean.
enum class Situation { notStarted, running, paused, resultPending, resultPresented };
enum class Operation { toggle, pauseForHost, forcePause, focusLoss };

// A scene in the situation; the not-started one is built in a view too small to start.
std::unique_ptr<RecordedMatch> stage(Situation situation)
{
    HeadlessMatch::Options options = RecordedMatch::fightOptions();
    if (situation == Situation::notStarted) options.viewSize = {200, 200};
    auto m = std::make_unique<RecordedMatch>(options);
    if (situation == Situation::paused) m->scene().setPaused(true);
    if (situation == Situation::resultPending || situation == Situation::resultPresented) {
        // The step notices the knockout and starts the result hold. Being presented takes the 100
        // further slices below, which outlast the 90 or so of the hold.
        m->match().opponent().hp = 0;
        m->scene().step(1.0 / 120);
    }
    if (situation == Situation::resultPresented)
        for (int i = 0; i < 100; ++i)
            m->scene().step(1.0 / 120);
    return m;
}

} // namespace

TEST(MatchPause, WhetherAPauseResults)
{
    struct Case {
        Situation situation;
        Operation operation;
        bool pausedAfter;
        bool cancelled; // the presentation generation moved
    };
    using S = Situation;
    using O = Operation;
    // Only toggle pauses a match that has not started, and only toggle resumes a paused one. A
    // focus loss cancels in each situation but pauses only a match that is running, or leaves it
    // paused. While the result is pending the other three operations pause, and once it is
    // presented none does.
    const Case cases[] = {
        {S::notStarted, O::toggle, true, false},
        {S::notStarted, O::pauseForHost, false, false},
        {S::notStarted, O::forcePause, false, false},
        {S::notStarted, O::focusLoss, false, true},
        {S::running, O::toggle, true, false},
        {S::running, O::pauseForHost, true, false},
        {S::running, O::forcePause, true, false},
        {S::running, O::focusLoss, true, true},
        {S::paused, O::toggle, false, false},
        {S::paused, O::pauseForHost, true, false},
        {S::paused, O::forcePause, true, false},
        {S::paused, O::focusLoss, true, true},
        {S::resultPending, O::toggle, true, false},
        {S::resultPending, O::pauseForHost, true, false},
        {S::resultPending, O::forcePause, true, false},
        {S::resultPending, O::focusLoss, false, true},
        {S::resultPresented, O::toggle, false, false},
        {S::resultPresented, O::pauseForHost, false, false},
        {S::resultPresented, O::forcePause, false, false},
        {S::resultPresented, O::focusLoss, false, true},
    };
    for (const Case& c : cases) {
        auto m = stage(c.situation);
        // Read after the staging, so only the operation itself can move it.
        std::uint64_t generation = m->state().match.presentationGeneration;
        switch (c.operation) {
        case O::toggle:
            m->scene().togglePause();
            break;
        case O::pauseForHost:
            m->scene().pauseForHost();
            break;
        case O::forcePause:
            m->scene().forcePause();
            break;
        case O::focusLoss:
            m->scene().handleFocusLoss(false);
            break;
        }
        EXPECT_EQ(m->state().match.pausedMatch, c.pausedAfter) << int(c.situation) << " " << int(c.operation);
        EXPECT_EQ(m->state().match.presentationGeneration != generation, c.cancelled)
            << int(c.situation) << " " << int(c.operation);
    }
}

TEST(MatchPause, PauseFreezesAndResumeRestores)
{
    RecordedMatch m;
    Match& match = m.match();
    match.player().physicsBody()->velocity = {40, 0};
    match.player().attacking = true;
    m.state().input.keys = {13};
    m.state().input.primaryLatched = true;
    m.scene().togglePause();
    EXPECT_TRUE(m.state().match.pausedMatch);
    EXPECT_EQ(m.scene().physicsWorld().speed, 0);
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{0, 0}));
    EXPECT_FALSE(match.player().attacking);
    EXPECT_TRUE(m.state().input.keys.empty());
    EXPECT_TRUE(m.state().input.primaryLatched) << "a pause keeps the latch";
    // The tick time is forgotten, so the resumed match has no moment from before the pause to
    // measure from.
    EXPECT_FALSE(m.state().match.lastTick);
    // Only the latest report is compared, so earlier ones do not matter. Pausing tells the host
    // the match is not engaged, and resuming tells it the opposite.
    EXPECT_EQ(m.engaged.back(), false);
    EXPECT_TRUE(m.scene().hudSnapshot().paused);

    m.scene().togglePause();
    EXPECT_FALSE(m.state().match.pausedMatch);
    EXPECT_EQ(m.scene().physicsWorld().speed, 1);
    EXPECT_EQ(m.engaged.back(), true);

    m.scene().setGameplayInputEnabled(false);
    m.scene().togglePause();
    EXPECT_FALSE(m.state().match.pausedMatch) << "no toggle with input off";
}

// Unlike a pause, which keeps the latch, this lets go of the latch and the mouse button. It also
// stops the player's motion, while the match itself stays unpaused.
TEST(MatchPause, CheckpointInputReleasesTheLatchWithoutPausing)
{
    RecordedMatch m;
    m.state().input.primaryLatched = true;
    m.state().input.mouseHeld = true;
    m.match().player().physicsBody()->velocity = {9, 9};
    m.scene().clearCheckpointInput();
    EXPECT_FALSE(m.state().input.primaryLatched);
    EXPECT_FALSE(m.state().input.mouseHeld);
    EXPECT_FALSE(m.state().match.pausedMatch);
    EXPECT_EQ(m.match().player().physicsBody()->velocity, (Vector{0, 0}));
}

TEST(MatchPause, FocusLossDuringTheHoldPreventsTheReport)
{
    RecordedMatch m;
    m.match().opponent().hp = 0;
    m.scene().step(1.0 / 120);
    m.scene().handleFocusLoss(false);
    // The match is not paused, so the steps below really run. The empty result list thus comes
    // from the cancelled hold and not from frozen time.
    EXPECT_FALSE(m.state().match.pausedMatch);
    // 200 slices are about 1.67 s, more than twice the hold, so a result that was still due would
    // have been reported.
    for (int i = 0; i < 200; ++i)
        m.scene().step(1.0 / 120);
    EXPECT_TRUE(m.results.empty());
}

// The lights go idle when a view is hidden, except while a result hold is running. Showing the
// view again wakes them only if the match is not over.
TEST(MatchPause, LightsAfterCancelHideAndShow)
{
    RecordedMatch m;
    const StadiumLighting& lights = m.match().nodes.backdrop->lighting();
    m.match().opponent().hp = 0;
    m.scene().step(1.0 / 120);
    m.scene().presentationDidHide();
    EXPECT_FALSE(lights.matchIdle) << "a running hold keeps its lights";
    m.scene().cancelPendingPresentation();
    // The first hide came during the hold and left the lights on, so it takes a second one after
    // the cancel to turn them idle.
    m.scene().presentationDidHide();
    EXPECT_TRUE(lights.matchIdle);
    m.scene().presentationDidShow();
    EXPECT_TRUE(lights.matchIdle) << "the match is over";

    RecordedMatch running;
    running.scene().presentationDidHide();
    EXPECT_TRUE(running.match().nodes.backdrop->lighting().matchIdle);
    running.scene().presentationDidShow();
    EXPECT_FALSE(running.match().nodes.backdrop->lighting().matchIdle);
}
