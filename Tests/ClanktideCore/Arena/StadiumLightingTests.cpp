/*
 * Drives StadiumLighting through countdown ticks, big hits, knockouts and frame times, then
 * compares the looks it reports with values worked out here. Lights supplies the geometry of the
 * 16 boundary bars, and expectLooks rebuilds each alpha from a base, a shimmer and a pulse. The
 * shimmer is computed from the state's own lightingPhase, so the alpha checks fit whatever phase
 * the steps have reached and do not test how fast it moves.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaField.hpp"
#include "ClanktideCore/Arena/StadiumLighting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The lights of the reference world, as the backdrop places them.
struct Lights {
    // Declared first because bounds and centers are built from it, and members are initialised in
    // the order of their declaration.
    Rect playfield = ArenaLayout::playfield({1120, 720});
    Rect bounds = ArenaLayout::lightBounds(playfield);
    std::vector<Point> centers;
    Lights()
    {
        for (int n = 0; n < 16; ++n) {
            auto [a, b] = ArenaLayout::boundaryLightSegment(playfield, n);
            centers.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
    }
};

// Bars 0, 1 and 10 to 15 are the player's eight, 2 to 9 the opponent's eight. With bar 3 at the
// bottom right and 12 to 15 on the left, this splits the arena into a left and a right half.
StadiumTeam teamOf(int n)
{
    return n < 2 || (n >= 10 && n < 16) ? StadiumTeam::player : StadiumTeam::opponent;
}

// Every light's expected alpha from the state's parts: base, shimmer and pulse.
struct Expect {
    // Idle gives 0.76 and 0.40, a running match 0.88 and 0.52; a knockout lifts only the crowd, to
    // 0.75.
    double boundaryBase, crowdBase;
    bool shimmer;
    double boundaryPulse; // for every bar except the hit one
    double crowdPulse;
    int hitBar = -1;
    double hitPulse = 0;
};

void expectLooks(const StadiumLighting& state, const Expect& e, const std::string& label)
{
    SCOPED_TRACE(label);
    for (int n = 0; n < 16; ++n) {
        double s = e.shimmer ? 0.025 * std::sin(0.31 * n + state.lightingPhase) : 0;
        double p = n == e.hitBar ? std::max(e.hitPulse, e.boundaryPulse) : e.boundaryPulse;
        // A full pulse adds 0.22, so a live bar would reach 0.88 + 0.22 = 1.10 and is held at 1.
        EXPECT_NEAR(state.boundary(n, teamOf(n), 0.31 * n).alpha,
                    std::min(e.boundaryBase + s + 0.22 * p, 1.0), 1e-12)
            << "boundary " << n;
    }
    for (int n = 0; n < 40; ++n) {
        double s = e.shimmer ? 0.09 * std::sin(1.71 * n + 0.73 * state.lightingPhase) : 0;
        // The crowd's limit is 0.9, which the knockout just reaches with 0.75 + 0.15.
        EXPECT_NEAR(state.crowd(StadiumTeam::player, 1.71 * n).alpha,
                    std::min(e.crowdBase + s + e.crowdPulse, 0.9), 1e-12)
            << "crowd " << n;
    }
}

} // namespace

TEST(StadiumLighting, StatesAndReactionsGiveEveryLightsAlpha)
{
    // Must outlive cases, since the big hit's steps hold a reference to it.
    Lights lights;
    struct Case {
        std::string name;
        std::function<void(StadiumLighting&)> steps;
        Expect expect;
    };
    const std::vector<Case> cases{
        {"fresh", [](StadiumLighting&) {}, {0.76, 0.40, true, 0, 0}},
        {"breathing idle", [](StadiumLighting& s) { s.advance(1.7, false); }, {0.76, 0.40, true, 0, 0}},
        {"countdown tick from idle",
         [](StadiumLighting& s) { s.countdownTick(); },
         {0.88, 0.52, true, 1, 0.15}},
        {"countdown settled",
         [](StadiumLighting& s) {
             s.countdownTick();
             // 0.18 s is the whole length of a countdown pulse; the 0.09 s in the next case leaves
             // half: 0.5 on the bars and 0.15 × 0.5 = 0.075 in the crowd.
             s.advance(0.18, false);
         },
         {0.88, 0.52, true, 0, 0}},
        {"countdown half way",
         [](StadiumLighting& s) {
             s.countdownTick();
             s.advance(0.09, false);
         },
         {0.88, 0.52, true, 0.5, 0.075}},
        {"live", [](StadiumLighting& s) { s.setMatchIdle(false); }, {0.88, 0.52, true, 0, 0}},
        {"big hit on the left edge",
         [&](StadiumLighting& s) {
             s.setMatchIdle(false);
             s.bigHit({16, 360}, lights.bounds, lights.centers);
         },
         {0.88, 0.52, true, 0, 0, 13, 1}},
        {"knockout",
         [](StadiumLighting& s) {
             s.setMatchIdle(false);
             // A knockout stops the shimmer and pulses bars and crowd together; the pulse lasts
             // 0.65 s, so 0.325 s in the next case leaves half.
             s.knockout(StadiumTeam::opponent);
         },
         {0.88, 0.75, false, 1, 0.15}},
        {"knockout fading",
         [](StadiumLighting& s) {
             s.setMatchIdle(false);
             s.knockout(StadiumTeam::opponent);
             s.advance(0.325, false);
         },
         {0.88, 0.75, false, 0.5, 0.075}},
        {"idle after the result",
         [](StadiumLighting& s) {
             s.knockout(StadiumTeam::player);
             // Going idle clears the result: the pulse is gone, the shimmer is back and the idle
             // bases apply.
             s.setMatchIdle(true);
         },
         {0.76, 0.40, true, 0, 0}},
        {"reduced motion: no pulse or shimmer",
         [](StadiumLighting& s) {
             // The reduced motion flag stays set after this frame, so the tick that follows raises
             // the bases but starts no pulse.
             s.advance(0.1, true);
             s.countdownTick();
         },
         {0.88, 0.52, false, 0, 0}},
        {"reduced motion keeps the knockout base",
         [](StadiumLighting& s) {
             s.advance(0.1, true);
             // The boundary stays at the idle 0.76 because no setMatchIdle(false) came first; a
             // knockout by itself moves only the crowd's base.
             s.knockout(StadiumTeam::neutral);
         },
         {0.76, 0.75, false, 0, 0}},
    };
    for (const Case& c : cases) {
        StadiumLighting state;
        c.steps(state);
        expectLooks(state, c.expect, c.name);
    }
}

TEST(StadiumLighting, ColoursFollowTheLightsTeamUntilAWinner)
{
    StadiumLighting state;
    EXPECT_EQ(state.boundary(0, StadiumTeam::player, 0).color, Field::teamBlue());
    EXPECT_EQ(state.crowd(StadiumTeam::opponent, 0).color, Field::teamRed());
    state.knockout(StadiumTeam::opponent);
    EXPECT_EQ(state.boundary(0, StadiumTeam::player, 0).color, Field::teamRed());
    EXPECT_EQ(state.crowd(StadiumTeam::player, 0).color, Field::teamRed());
    state.knockout(StadiumTeam::neutral);
    EXPECT_EQ(state.crowd(StadiumTeam::player, 0).color, Field::neutral);
    // The next countdown drops the winner, so lights take their own team's colour again.
    state.countdownTick();
    EXPECT_EQ(state.crowd(StadiumTeam::player, 0).color, Field::teamBlue());
}

TEST(StadiumLighting, BigHitsPulseTheNearestBarOnceACooldown)
{
    Lights lights;
    StadiumLighting state;
    state.setMatchIdle(false);
    ASSERT_TRUE(state.bigHit({16, 360}, lights.bounds, lights.centers));
    // Side 3 (left) holds lights 12 to 15.
    EXPECT_GE(state.hitSection, 12);
    EXPECT_LE(state.hitSection, 15);
    EXPECT_FALSE(state.bigHit({1100, 700}, lights.bounds, lights.centers)) << "within the cooldown";
    state.advance(0.65, false);
    // After 0.65 s a hit counts again. The point is 20 units in from both the right and the bottom
    // edge of the 1120 by 720 world.
    EXPECT_TRUE(state.bigHit({1100, 20}, lights.bounds, lights.centers));
    EXPECT_EQ(state.hitSection, 3) << "bottom right quarter";

    StadiumLighting fresh;
    // A copy from before the refused hits, to show that they start neither the pulse nor the
    // cooldown.
    StadiumLighting untouched = fresh;
    EXPECT_FALSE(fresh.bigHit({notANumber, 100}, lights.bounds, lights.centers));
    EXPECT_FALSE(fresh.bigHit({100, inf}, lights.bounds, lights.centers));
    EXPECT_EQ(fresh.hitRemaining, untouched.hitRemaining);
    EXPECT_EQ(fresh.hitCooldown, untouched.hitCooldown);

    StadiumLighting decided;
    decided.knockout(StadiumTeam::player);
    EXPECT_FALSE(decided.bigHit({16, 360}, lights.bounds, lights.centers));
    StadiumLighting reduced;
    // A frame of zero length still passes on the reduced motion flag.
    reduced.advance(0, true);
    EXPECT_FALSE(reduced.bigHit({16, 360}, lights.bounds, lights.centers));
}

TEST(StadiumLighting, EqualDistancesPickTheLowerBar)
{
    // Two bars on the bottom side, the hit straight between their reaches.
    Rect bounds{0, 0, 800, 400};
    std::vector<Point> centers{{100, 0}, {300, 0}};
    // 200 lies 100 from both centres, so the lower index wins; 201 lies 101 from the first and 99
    // from the second.
    EXPECT_EQ(nearestBoundaryLight({200, -50}, bounds, centers), 0);
    EXPECT_EQ(nearestBoundaryLight({201, -50}, bounds, centers), 1);
    EXPECT_EQ(nearestBoundaryLight({0, 0}, bounds, {}), std::nullopt);
}

TEST(StadiumLighting, BadFrameTimesChangeNothingAndThePhaseStaysBelowATurn)
{
    for (double dt : {-0.5, -inf, inf, notANumber}) {
        StadiumLighting state;
        // Starts a timer, so a bad frame time would have something to change.
        state.countdownTick();
        state.advance(dt, false);
        EXPECT_EQ(state.countdownRemaining, StadiumLighting::countdownSeconds) << dt;
        EXPECT_EQ(state.lightingPhase, 0) << dt;
    }
    StadiumLighting state;
    // A million frames are about 4.6 hours of play; ASSERT stops at the first phase out of range
    // instead of reporting every later one.
    for (int i = 0; i < 1'000'000; ++i) {
        state.advance(1.0 / 60, false);
        ASSERT_GE(state.lightingPhase, 0);
        ASSERT_LT(state.lightingPhase, 2 * std::numbers::pi);
    }
    // Reduced motion freezes the phase and drops the pulses, but not the cooldown.
    StadiumLighting frozen;
    frozen.advance(1, false);
    frozen.hitCooldown = 0.5;
    frozen.countdownRemaining = 0.1;
    double phase = frozen.lightingPhase;
    frozen.advance(0.2, true);
    EXPECT_EQ(frozen.lightingPhase, phase);
    EXPECT_EQ(frozen.countdownRemaining, 0);
    EXPECT_NEAR(frozen.hitCooldown, 0.3, 1e-12);
}
