/*
 * Drives the frame loop through direct calls and whole frames, and checks how frame time becomes
 * fight slices and what ends them. An observer on the match records each fight step, which shows
 * the order of steps and where a slice breaks off. Around the slices, the tests follow the pause,
 * the countdown with its warm-up, the parking of velocities over the physics step and the delayed
 * report of the result. The last tests reset the scene or swap machines from inside its own
 * callbacks, and feed it extreme times.
 */
#include "ClanktideCore/Match/FrameLoop.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::geometry::Point;
using platform::geometry::Vector;

namespace {

// Counts fight slices through the step trace.
struct SliceCounter {
    // Registers itself on the match for as long as it lives. A slice is counted at its knockout
    // check, the step each slice begins with, so even a slice that is cut short counts.
    explicit SliceCounter(Match& m) : match(m)
    {
        observer = [this](FightStep step) {
            if (step == FightStep::knockoutCheck) ++slices;
            // The lambda holds this and the match holds a pointer to the member below, so the
            // counter must stay where it was built and not be copied or moved.
            steps.push_back(step);
        };
        match.stepObserver = &observer;
    }
    // Clears the pointer before the function it refers to is destroyed; the match outlives the
    // counter in these tests.
    ~SliceCounter() { match.stepObserver = nullptr; }
    Match& match;
    // The match points at this object and not at a copy, so a test can assign another function
    // here and the match will call that one. The slice count then stops unless the new function
    // keeps it up.
    std::function<void(FightStep)> observer;
    std::vector<FightStep> steps;
    int slices = 0;
};

} // namespace

TEST(FrameLoop, SliceCountFollowsTheFrame)
{
    // The count is the frame time over 1/120 s, with a minimum of one: 0.05 s gives 6 and 0.25 s
    // gives 30, while 0 and -1 still give 1. An excess of 1e-15 s must not add a slice.
    struct Case {
        double dt;
        int slices;
    };
    for (Case c : {Case{0.05, 6}, Case{1.0 / 120, 1}, Case{0, 1}, Case{-1, 1}, Case{1.0 / 60, 2},
                   Case{1.0 / 120 + 1e-15, 1}, Case{0.25, 30}})
        EXPECT_EQ(sliceCount(c.dt), c.slices) << c.dt;
    // Clock-derived intervals of 1/120 s over an hour of frames always run one slice.
    double last = 0;
    // Subtracting two large clock values leaves rounding errors. Near 3600 s neighbouring doubles
    // are about 4.5e-13 apart, so a difference can come out slightly above 1/120 and would cost a
    // second slice if it were simply rounded up.
    for (int frame = 1; frame <= 120 * 3600; ++frame) {
        double t = frame / 120.0;
        ASSERT_EQ(sliceCount(t - last), 1) << frame;
        last = t;
    }
}

TEST(FrameLoop, FirstFrameAfterResetPauseAndResumeCountsASixtieth)
{
    RecordedMatch m;
    m.scene().setPerformanceMonitoringEnabled(true);
    // A fixed clock takes real time out of the performance record; the frame intervals come from
    // the times passed to update.
    m.scene().setUptimeClock([] { return 0.0; });
    SliceCounter counter(m.match());
    // There is no earlier tick to subtract, so the frame counts as 1/60 s, which is two slices.
    // The interval is recorded as 0.
    m.scene().update(50);
    EXPECT_EQ(counter.slices, 2);
    EXPECT_NEAR(m.state().match.simTime, 1.0 / 60, 1e-12);
    EXPECT_EQ(m.state().performance.intervals.back(), 0);

    // A non-finite time changes nothing, the last tick included.
    m.scene().update(std::nan(""));
    EXPECT_EQ(m.state().match.lastTick, 50);
    m.scene().update(50 + 1.0 / 120);
    // The step is measured from 50, the last finite time, so it is a single slice and the total
    // becomes 3.
    EXPECT_EQ(counter.slices, 3);
    EXPECT_NEAR(m.state().performance.intervals.back(), 1000.0 / 120, 1e-9);

    m.scene().setPaused(true);
    m.scene().update(60);
    EXPECT_EQ(counter.slices, 3);
    m.scene().setPaused(false);
    // Counted from the update at 60 this would be a full second, or 120 slices. Resuming drops the
    // old tick, so only two slices are added to the 3.
    m.scene().update(61);
    EXPECT_EQ(counter.slices, 5)
        << "the first frame after resuming is 1/60 s, not the second since the pause";
}

TEST(FrameLoop, AFrameAtTimeZeroIsARealFrame)
{
    RecordedMatch m;
    SliceCounter counter(m.match());
    m.scene().update(0);
    // If time 0 were taken to mean that no frame had run yet, the next frame would count as 1/60 s
    // and add two slices instead of one.
    int after = counter.slices;
    m.scene().update(1.0 / 120);
    EXPECT_EQ(counter.slices - after, 1);
}

TEST(FrameLoop, FightStepsRunInOrderAndStopWhereTheyShould)
{
    RecordedMatch m;
    {
        // The inner scope removes this observer before the second counter installs its own.
        SliceCounter counter(m.match());
        m.scene().step(1.0 / 120);
        ASSERT_EQ(counter.steps.size(), fightStepCount);
        // The steps must run in the order of the enum's values, each of them once in a slice.
        for (std::size_t i = 0; i < fightStepCount; ++i)
            EXPECT_EQ(counter.steps[i], FightStep(i)) << fightStepName(FightStep(i));
    }
    {
        // A knockout raised at the player's move skips the rest of the slice and the frame.
        SliceCounter counter(m.match());
        counter.observer = [&](FightStep step) {
            counter.steps.push_back(step);
            if (step != FightStep::acceptedMotion) return;
            // Raises the knockout in the middle of the slice by hand, at the moment the player's
            // move is reported.
            m.match().opponent().hp = 0;
            resolveMatch(m.match());
        };
        // This frame would hold six slices. The recorded steps must end with this one, which shows
        // that neither the rest of the slice nor the other five ran.
        m.scene().step(0.05);
        EXPECT_EQ(counter.steps.back(), FightStep::acceptedMotion);
        EXPECT_EQ(counter.steps.size(), std::size_t(FightStep::acceptedMotion) + 1);
        EXPECT_TRUE(m.state().match.matchOver);
        EXPECT_EQ(m.scene().decidedResultTitle(), "KILNJAW WINS");
    }
}

TEST(FrameLoop, TheSliceReachingZeroDecidesTheTimeoutOnly)
{
    RecordedMatch m;
    // Less than one slice of 0.00833 s, and less than the 1/60 s a first frame counts as, so the
    // clock runs out within the first slice.
    m.state().match.timeLeft = 0.004;
    m.match().player().hp = 64;
    m.match().opponent().hp = 40;
    SliceCounter counter(m.match());
    m.scene().update(10);
    // No step after the timeout runs, so nothing can change the hp once it has been compared: 64
    // against 40 gives the player the win.
    EXPECT_EQ(counter.steps,
              (std::vector<FightStep>{FightStep::knockoutCheck, FightStep::clock, FightStep::timeout}));
    EXPECT_EQ(m.state().match.timeLeft, 0);
    EXPECT_NEAR(m.state().match.simTime, 0.004, 1e-15) << "the frame is cut to the time left";
    EXPECT_EQ(m.scene().decidedResultTitle(), "KILNJAW WINS");
    EXPECT_EQ(m.scene().lifecycle().finishReason, HUDMatchFinishReason::timeLimit);
    EXPECT_EQ(m.scene().lifecycle().result, HUDMatchResult::winner(HUDCombatantSlot::player));
}

TEST(FrameLoop, WallSawTurnsAndTheCameraCentres)
{
    RecordedMatch m;
    const auto& blade = m.match().nodes.saw->blade();
    double before = blade->zRotation();
    m.scene().step(1.0 / 120);
    // Pi/30 is 6 degrees in a slice of 1/120 s, or two clockwise turns a second.
    EXPECT_NEAR(blade->zRotation() - before, -std::numbers::pi / 30, 1e-12);
    EXPECT_EQ(m.match().nodes.arenaCamera->position(), (Point{640, 400}));
}

TEST(FrameLoop, ConditionWindowsReelOilAndCage)
{
    RecordedMatch m;
    Match& match = m.match();
    BotNode& player = match.player();
    BotNode& rival = match.opponent();
    ASSERT_TRUE(player.physicsBody());
    // The windows are set to 11 against a time of 10, so they are in effect; setting one to 0 ends
    // it.
    m.state().match.simTime = 10;
    double reach = rival.touchReach();

    // Reeled at a distance of 100 towards a rival of reach r: min(3.3 (100 − 0.74 r), 290).
    player.setPosition({200, 300});
    rival.setPosition({300, 300});
    match.condition(CombatantSlot::player).reeled = 11;
    m.state().input.primaryLatched = true;
    player.attacking = true;
    applyConditionWindows(match, CombatantSlot::player, 1.0 / 120);
    // The rival lies straight along +x, so the whole pull goes into dx. The cap of 290 applies
    // when the remaining distance exceeds about 87.9, which for this gap of 100 means a reach
    // below 16.4.
    double expected = std::min(3.3 * (100 - 0.74 * reach), 290.0);
    EXPECT_NEAR(player.physicsBody()->velocity.dx, expected, 1e-9);
    EXPECT_NEAR(player.physicsBody()->velocity.dy, 0, 1e-12);
    // Being reeled also breaks off the attack: the latched press is dropped and marked as
    // interrupted.
    EXPECT_FALSE(player.attacking);
    EXPECT_FALSE(m.state().input.primaryLatched);
    EXPECT_TRUE(m.state().input.primaryInterrupted);

    // Inside the stand-off it stays put.
    rival.setPosition({200 + 0.7 * reach, 300});
    applyConditionWindows(match, CombatantSlot::player, 1.0 / 120);
    EXPECT_EQ(player.physicsBody()->velocity.dx, 0);

    // Oil: the skid velocity.
    match.condition(CombatantSlot::player).reeled = 0;
    match.condition(CombatantSlot::player).oil = 11;
    match.condition(CombatantSlot::player).slip = {40, -20};
    applyConditionWindows(match, CombatantSlot::player, 1.0 / 120);
    EXPECT_EQ(player.physicsBody()->velocity, (Vector{40, -20}));

    // Cage: whatever driving asked for, the slice ends inside the box.
    match.condition(CombatantSlot::player).oil = 0;
    match.condition(CombatantSlot::player).cage = 11;
    match.condition(CombatantSlot::player).cageOrigin = {200, 300};
    for (Vector asked : {Vector{9000, 0}, Vector{-9000, 9000}, Vector{0, -5}}) {
        // The player starts at (30, -20) from the cage's centre, leaving 7 to the right edge and 8
        // to the lower one. Unchecked, a speed of 9000 would carry it 75 in one slice.
        player.setPosition({230, 280});
        player.physicsBody()->velocity = asked;
        applyConditionWindows(match, CombatantSlot::player, 1.0 / 120);
        // The velocity is what moves the machine in the coming slice, so the limit is checked on
        // the position it leads to. The box reaches 37 to each side and 28 up and down.
        Point end = player.position() + player.physicsBody()->velocity * (1.0 / 120);
        EXPECT_LE(std::abs(end.x - 200), 37 + 1e-9);
        EXPECT_LE(std::abs(end.y - 300), 28 + 1e-9);
    }
}

TEST(FrameLoop, VelocitiesAreParkedAcrossThePhysicsStep)
{
    RecordedMatch m;
    Match& match = m.match();
    match.player().physicsBody()->velocity = {30, 4};
    match.opponent().physicsBody()->velocity = {-7, 2};
    // Puts both velocities aside and leaves the bodies at rest, so the physics step has no speed
    // of theirs to move them with. didSimulatePhysics hands them back.
    m.scene().didEvaluateActions();
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{0, 0}));
    EXPECT_EQ(match.opponent().physicsBody()->velocity, (Vector{0, 0}));
    // Freezing between the two calls must also discard what was put aside, or the machine would
    // move again after the step.
    freeze(match, CombatantSlot::opponent);
    m.scene().didSimulatePhysics();
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{30, 4}));
    EXPECT_EQ(match.opponent().physicsBody()->velocity, (Vector{0, 0}))
        << "a frozen machine gets nothing back";

    // A swap between parking and restoring hands the parked velocity to the new machine.
    m.scene().didEvaluateActions();
    // The true picks the player's side. What was parked belongs to the side and not to the node,
    // so the new machine gets (30, 4) although it never had that speed.
    m.scene().adopt(BotKind::keel, true);
    EXPECT_EQ(match.player().kind(), BotKind::keel);
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{0, 0}));
    m.scene().didSimulatePhysics();
    EXPECT_EQ(match.player().physicsBody()->velocity, (Vector{30, 4}));
}

TEST(FrameLoop, CountdownTicksHoldsForTheWarmUpAndFightsTheLeftover)
{
    RecordedMatch m(RecordedMatch::countdownOptions());
    m.run.setRendersFail(true);
    ASSERT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::countdown);
    // 200 frames of 1/60 s are 3.33 s. The countdown reaches zero after 3 s and the rest, about
    // 0.33 s, is counted as holding time.
    for (int i = 0; i < 200; ++i)
        m.run.frame(1.0 / 60);
    EXPECT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::countdown) << "no go while renders fail";
    EXPECT_EQ(m.scene().lifecycle().countdownRemaining, 0);
    EXPECT_GT(m.scene().lifecycle().prewarmHoldSeconds, 0.3);
    EXPECT_EQ(m.scene().prewarming().completedJobs, 0);
    // One attempt is made per frame, also while the countdown is still running.
    EXPECT_EQ(m.scene().prewarming().failedAttempts, 200);
    auto tree = m.scene().prewarming().pending;
    m.run.frame(1.0 / 60);
    EXPECT_EQ(m.scene().prewarming().pending, tree) << "the same tree is tried again";
    double hold = m.scene().lifecycle().prewarmHoldSeconds;
    m.run.frame(1.0 / 60);
    EXPECT_NEAR(m.scene().lifecycle().prewarmHoldSeconds - hold, 1.0 / 60, 1e-12);

    m.run.setRendersFail(false);
    int frames = 0;
    // The limit of 200 frames keeps a warm-up that never finishes from hanging the test.
    while (m.scene().lifecycle().phase == HUDMatchPhase::countdown && frames < 200) {
        m.run.frame(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(m.scene().prewarming().completedJobs, 64);
    EXPECT_EQ(frames, 65) << "64 jobs, then the world once";
    // The countdown had long been at zero, so the whole go frame of 1/60 s is left over for the
    // fight.
    EXPECT_NEAR(m.state().match.simTime, 1.0 / 60, 1e-12) << "the go frame's leftover is fought at once";
}

TEST(FrameLoop, CountdownLightsPulseAtEachSecondAndTheGo)
{
    // A pulse shows as the lights' countdown time jumping back up within a frame.
    auto pulses = [](bool lateGo) {
        RecordedMatch m(RecordedMatch::countdownOptions());
        m.run.setRendersFail(lateGo);
        const StadiumLighting& lights = m.match().nodes.backdrop->lighting();
        std::vector<double> at;
        double before = lights.countdownRemaining;
        for (int i = 0; i < 400 && m.scene().lifecycle().phase == HUDMatchPhase::countdown; ++i) {
            // Frame 240 is 4 s in, a second past zero, so the zero and the go fall apart. The
            // remaining warm-up then takes about 65 frames, well within the limit of 400.
            if (lateGo && i == 240) m.run.setRendersFail(false);
            m.run.frame(1.0 / 60);
            // Between pulses the value only falls or stays, so a rise marks a new pulse. The
            // remaining countdown is noted for each one, though only the number of pulses is
            // checked.
            if (lights.countdownRemaining > before) at.push_back(m.scene().lifecycle().countdownRemaining);
            before = lights.countdownRemaining;
        }
        return at;
    };
    // The reset's own pulse is the 3; then 2, 1 and the go together with 0.
    EXPECT_EQ(pulses(false).size(), 3u);
    // A late go: 2, 1, the zero, then the go after the warm-up.
    EXPECT_EQ(pulses(true).size(), 4u);
}

TEST(FrameLoop, ResultHoldReportsOnceAfterThreeQuartersOfASecond)
{
    RecordedMatch m;
    m.match().opponent().hp = 0;
    m.scene().step(1.0 / 120);
    ASSERT_TRUE(m.scene().resultPresentationPending());
    EXPECT_EQ(m.engaged.back(), false);
    int slices = 0;
    while (m.results.empty() && slices < 1000) {
        m.scene().step(1.0 / 120);
        ++slices;
    }
    EXPECT_EQ(m.results, (std::vector<std::string>{"KILNJAW WINS"}));
    // 0.75 s is 90 slices. Adding up 1/120 can land just short of it, and then one more slice is
    // needed.
    EXPECT_TRUE(slices == 90 || slices == 91) << slices;
    EXPECT_NEAR(m.scene().lifecycle().resultElapsed, 0.75, 1e-12);
    // Another 1.67 s of slices must not report the same result again.
    for (int i = 0; i < 200; ++i)
        m.scene().step(1.0 / 120);
    EXPECT_EQ(m.results.size(), 1u);
    EXPECT_TRUE(m.match().nodes.backdrop->lighting().matchIdle);
}

TEST(FrameLoop, CancelledOrPausedHoldDoesNotReport)
{
    RecordedMatch m;
    m.match().player().hp = 0;
    m.scene().step(1.0 / 120);
    // Cancelled right after the knockout, before the 0.75 s are up, so the hold never reaches its
    // report.
    m.scene().cancelPendingPresentation();
    for (int i = 0; i < 200; ++i)
        m.scene().step(1.0 / 120);
    EXPECT_TRUE(m.results.empty());

    RecordedMatch paused;
    paused.match().player().hp = 0;
    paused.scene().step(1.0 / 120);
    paused.scene().togglePause();
    EXPECT_TRUE(paused.state().match.pausedMatch);
    for (int i = 0; i < 200; ++i)
        paused.run.frame(1.0 / 120);
    EXPECT_TRUE(paused.results.empty()) << "a paused scene runs no slices";
    paused.scene().togglePause();
    // Leaving the pause doesn't start physics again, but the hold picks up where it stopped and
    // now reports, once.
    EXPECT_EQ(paused.scene().physicsWorld().speed, 0) << "the match is over";
    for (int i = 0; i < 200; ++i)
        paused.run.frame(1.0 / 120);
    EXPECT_EQ(paused.results, (std::vector<std::string>{"VORKA BOT WINS"}));
}

TEST(FrameLoop, ResetFromInsideCallbacksStopsTheFrame)
{
    for (int where = 0; where < 3; ++where) {
        RecordedMatch m;
        ArenaScene& scene = m.scene();
        std::uint64_t round = scene.mechanicsRoundID();
        bool armed = true;
        auto reset = [&] {
            if (!armed) return;
            // Disarmed before the reset, because the reset may call the same callback again and
            // would otherwise recurse.
            armed = false;
            scene.resetSim(true);
        };
        if (where == 0)
            scene.onEngaged = [&](bool engaged) {
                if (!engaged) reset();
            };
        if (where == 1)
            scene.onHUD = [&](const HUDSnapshot& hud) {
                if (hud.matchOver) reset();
            };
        if (where == 2) scene.onResult = [&](const std::string&) { reset(); };
        m.match().opponent().hp = 0;
        // The loop ends with the frame in which the reset happened. The checks below then see
        // whether the rest of that frame, up to five more slices, leaked into the new round. The
        // result callback needs 0.75 s first, about 15 frames.
        for (int i = 0; i < 100 && armed; ++i)
            scene.step(0.05);
        EXPECT_FALSE(armed) << where;
        // Exactly one reset took place, and it led into a countdown with the fight's time still at
        // 0.
        EXPECT_EQ(scene.mechanicsRoundID(), round + 1) << where;
        EXPECT_EQ(scene.lifecycle().phase, HUDMatchPhase::countdown) << where;
        EXPECT_EQ(m.state().match.simTime, 0) << where;
        EXPECT_FALSE(m.match().nodes.backdrop->lighting().matchIdle) << where;
    }
}

TEST(FrameLoop, NewMachinesFromInsideAKnockoutSliceAreUsedSafely)
{
    // Machines replaced from the finish's own callbacks: the rest of the slice and the frame must
    // reach only the new nodes (the sanitiser build checks what the old ones would leave).
    for (int where = 0; where < 3; ++where) {
        RecordedMatch m;
        ArenaScene& scene = m.scene();
        bool armed = true;
        if (where == 0)
            scene.onEngaged = [&](bool engaged) {
                if (!engaged && armed)
                    armed = false, scene.startMatch(BotSelection::keel, BotSelection::wedge);
            };
        if (where == 1)
            scene.onHUD = [&](const HUDSnapshot& hud) {
                if (hud.matchOver && armed) armed = false, scene.adopt(BotKind::rivet, false);
            };
        if (where == 2)
            scene.onEngaged = [&](bool engaged) {
                if (!engaged && armed)
                    armed = false, scene.setPaused(true), scene.cancelPendingPresentation();
            };
        m.match().opponent().hp = 0;
        // Velocities are parked while the old machines are in place and handed back after the
        // swap, so the restore must find the new nodes too.
        m.scene().didEvaluateActions();
        for (int i = 0; i < 50; ++i)
            scene.step(0.05);
        m.scene().didSimulatePhysics();
        EXPECT_FALSE(armed) << where;
        if (where == 0) {
            EXPECT_EQ(m.match().player().kind(), BotKind::keel);
            EXPECT_EQ(m.match().opponent().kind(), BotKind::wedge);
            EXPECT_FALSE(m.state().match.matchOver);
        }
        if (where == 1) {
            EXPECT_EQ(m.match().opponent().kind(), BotKind::rivet);
        }
        // A new match and a cancelled hold both leave nothing to report. Replacing only the rival
        // doesn't cancel the hold, so its result may still arrive.
        EXPECT_TRUE(m.results.empty() || where == 1) << where;
    }
}

TEST(FrameLoop, LongAndBadFramesStayBounded)
{
    RecordedMatch m;
    // The rival holds its special gear and its weapon is out, so only the clock decides.
    m.state().match.aiSpecialReadyAt = 1e9;
    m.match().systems(CombatantSlot::opponent).primaryFailed = true;
    m.scene().update(0);
    // The jump of 3600 s is far longer than the match, so it must stop at the clock's end instead
    // of fighting on.
    m.scene().update(3600);
    EXPECT_EQ(m.state().match.timeLeft, 0) << "an hour runs the match out by the clock";
    EXPECT_TRUE(m.state().match.matchOver);
    // A time running backwards, an infinite one and an ordinary one after the end; together with
    // the two odd steps below they must not raise a second report.
    for (double t : {-5.0, std::numeric_limits<double>::infinity(), 3600.5})
        m.scene().update(t);
    m.scene().step(std::numeric_limits<double>::infinity());
    m.scene().step(-1);
    EXPECT_EQ(m.results.size(), 1u);
}
