/*
 * Pins the numbers of the rival's steering helpers, then two places where steering meets match
 * state: the stuck watch and the coach's tactic. The RivalSteering cases call free functions on
 * plain points and numbers, so a failure there lies in the arithmetic. The RivalAI cases write the
 * state of a RecordedMatch by hand before calling in, so the fields they set first matter.
 */
#include "ClanktideCore/Match/RivalAI.hpp"
#include "ClanktideCore/Match/RivalSteering.hpp"
#include "MatchFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide {
namespace {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Vector;
namespace RS = RivalSteering;

TEST(RivalSteering, TacticFromTheCoachLinkIsCheckedAndCapped)
{
    EXPECT_EQ(RS::tacticName("flank_left"), "flank_left");
    // Names match exactly: a capital, a hyphen or a trailing space is enough to fall back to
    // balanced.
    for (const char* bad : {"", "Balanced", "flank-left", "pressure "})
        EXPECT_EQ(RS::tacticName(bad), "balanced") << bad;
    EXPECT_EQ(RS::tacticName(std::string(10000, 'x')), "balanced");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double duration, until;
    };
    // The duration is capped at 15, so 40 from time 100 ends at 115. Positive infinity is refused
    // like NaN, not capped.
    for (Case c : {Case{40, 115}, Case{3, 103}, Case{0, 100}, Case{-1, 100}, Case{inf, 100}, Case{-inf, 100},
                   Case{std::nan(""), 100}})
        EXPECT_EQ(RS::tacticDeadline(100, c.duration), c.until) << c.duration;
}

TEST(RivalSteering, TacticTargets)
{
    const Point player{500, 500};
    // Heading 0: the player's right-hand axis (cos, sin) is +x.
    EXPECT_EQ(RS::tacticTarget("flank_left", player, 0, {600, 500}), player);
    // From 150 away a flank is a point 80 to the player's side; from 100 away the target was the
    // player itself.
    EXPECT_EQ(RS::tacticTarget("flank_left", player, 0, {650, 500}), (Point{580, 500}));
    EXPECT_EQ(RS::tacticTarget("flank_right", player, 0, {650, 500}), (Point{420, 500}));
    EXPECT_EQ(RS::tacticTarget("keep_distance", player, 0, {650, 500}), (Point{750, 500}));
    EXPECT_EQ(RS::tacticTarget("keep_distance", player, 0, {750, 500}), player);
    EXPECT_EQ(RS::tacticTarget("pressure", player, 0, {750, 500}), player);
    EXPECT_EQ(RS::standoff("pressure"), 25);
    EXPECT_EQ(RS::standoff("balanced"), 12);
}

TEST(RivalSteering, WallPinDrivesThePlayerIntoItsNearestWall)
{
    const Rect field{16, 16, 1000, 600};
    // Nearest wall is minX; a rival behind the player (to its +x) and in line pushes it there.
    EXPECT_EQ(RS::wallPinTarget(field, {100, 300}, {200, 310}, 50), (Point{50, 300}));
    // Off the line: get behind first.
    EXPECT_EQ(RS::wallPinTarget(field, {100, 300}, {200, 400}, 50), (Point{150, 300}));
}

TEST(RivalSteering, ClosingThrottleAndRecovery)
{
    // 10 inside the standoff backs off a little, 90 outside closes at full.
    EXPECT_NEAR(RS::closingThrottle(32 + 90, 50, 0, 12, 1.5), 1, 1e-12);
    // The gap is divided by 90 and scaled by the cosine of the angle: -10 / 90 is -0.111, times
    // cos 0.5 gives about -0.098.
    EXPECT_NEAR(RS::closingThrottle(32 - 10, 50, 0.5, 12, 1.5), -30.0 / 270 * std::cos(0.5), 1e-12);
    EXPECT_EQ(RS::closingThrottle(200, 50, 2.5, 12, 1.5), 0);
    const Rect field{16, 16, 1000, 600};
    EXPECT_EQ(RS::recoveryDirection(field, {20, 300, 40, 40}, {1, 0}), (Vector{1, 0}));
    // In the open the way out is the given vector reversed plus 0.8 of it sideways: (10, 0) gives
    // (-10, 8), normalised.
    const Vector open = RS::recoveryDirection(field, {400, 300, 40, 40}, {10, 0});
    EXPECT_NEAR(open.dx, -10 / std::hypot(10, 8), 1e-12);
    EXPECT_NEAR(open.dy, 8 / std::hypot(10, 8), 1e-12);
    const RS::Drive back = RS::recoveryDrive({0, -1}, 0, 1);
    EXPECT_EQ(back.throttle, -0.45);
    EXPECT_NEAR(back.yaw, 0, 1e-12);
}

TEST(RivalAI, StuckWatchStartsARecoveryAfter27BlockedSlices)
{
    // 26 slices last 0.217 s and 27 last 0.225 s, so the pair brackets the limit from both sides.
    for (int slices : {26, 27}) {
        testing::RecordedMatch rec;
        Match& m = rec.match();
        m.state.match.aiRecoverUntil = 0;
        for (int i = 0; i < slices; ++i) {
            m.state.match.aiTurnBlocked = true;
            // No physics runs here, so putting the rival back on its last recorded place is what
            // makes it count as stuck.
            m.opponent().setPosition(m.state.match.aiPrevious);
            driveOpponent(m, 1.0 / 120);
        }
        EXPECT_EQ(m.state.match.aiRecoverUntil > m.state.match.simTime, slices == 27) << slices;
    }
}

TEST(RivalAI, TacticSetLateInARoundOutlivesTheReset)
{
    testing::RecordedMatch rec;
    Match& m = rec.match();
    m.state.match.simTime = 100;
    setVorkaTactic(m, "pressure", 40);
    EXPECT_EQ(m.state.match.vorkaTacticUntil, 115);
    rec.scene().resetSim(false);
    EXPECT_EQ(m.state.match.vorkaTactic, "pressure");
    EXPECT_EQ(m.state.match.vorkaTacticUntil, 115);
}

} // namespace
} // namespace clanktide
