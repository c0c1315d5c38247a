/*
 * Checks the floor saw from its random source up to its visible shape. A seed drives SplitMix64,
 * whose draws set the rest lengths of FloorSawState. Its advance() runs the cycle of retracted,
 * warning, rising, active and retracting, and its exposure() turns the phase and time left into a
 * share from 0 to 1. The geometry tests take such a share with a blade angle and check which
 * strips stand above the floor. Expected numbers are literal, so a change in draw order or timing
 * shows up as a failure.
 */
#include "ClanktideCore/Model/Hazards/FloorSawGeometry.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawState.hpp"
#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

using clanktide::FloorSawPhase;
using clanktide::FloorSawState;
using clanktide::SplitMix64;
using platform::geometry::Point;
namespace geometry = clanktide::FloorSawGeometry;

TEST(SplitMix64, MatchesTheReferenceSequence)
{
    // Seed 0 also feeds the replay test below, where these same four outputs become the four rest
    // lengths.
    SplitMix64 random{0};
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(random.next(), 0x06C45D188009454Full);
    EXPECT_EQ(random.next(), 0xF88BB8A8724C81ECull);
}

TEST(FloorSawState, RestLengthsReplayFromTheSeed)
{
    // The first rest is 3 + 5u, every later one 5 + 6u from the advanced generator.
    const double expected[] = {7.416554041068213, 7.58916798229106, 5.1586026295555865, 10.825291868922971};
    // The first output for seed 0 is about 0.8833 of the 64-bit range, so the first rest is 3 + 5
    // * 0.8833 = 7.4166 s. The second, about 0.4315, gives 5 + 6 * 0.4315 = 7.589 s. One draw per
    // rest keeps the replay in step; an extra draw anywhere would shift every later value.
    FloorSawState saw = FloorSawState::start(0);
    EXPECT_EQ(saw.phase, FloorSawPhase::retracted);
    EXPECT_EQ(saw.bladePhase, 0);
    for (int cycle = 0; cycle < 4; ++cycle) {
        EXPECT_DOUBLE_EQ(saw.duration, expected[cycle]) << cycle;
        EXPECT_EQ(saw.remaining, saw.duration);
        // Rest, then the 3.2 s of warning, rising, active and retracting.
        saw.advance(saw.remaining);
        // A step that uses up the time exactly already belongs to the next phase, so no phase is
        // left standing with zero seconds remaining.
        EXPECT_EQ(saw.phase, FloorSawPhase::warning);
        for (double length : {1.0, 0.3, 1.5, 0.4})
            saw.advance(length);
        EXPECT_EQ(saw.phase, FloorSawPhase::retracted);
    }

    FloorSawState a = FloorSawState::start(0x1234);
    FloorSawState b = FloorSawState::start(0x1234);
    EXPECT_GE(a.duration, 3);
    EXPECT_LT(a.duration, 8);
    bool laterRest = false;
    // 2000 steps of 1/120 s cover about 16.7 s. The first rest ends before 8 s and the cycle adds
    // 3.2 s, so a second rest is reached by 11.2 s whatever the seed.
    for (int i = 0; i < 2000; ++i) {
        a.advance(1.0 / 120);
        b.advance(1.0 / 120);
        // The flag separates the first rest, which may be as short as 3 s, from later ones, which
        // last at least 5 s.
        if (a.phase != FloorSawPhase::retracted) laterRest = true;
        if (laterRest && a.phase == FloorSawPhase::retracted) {
            EXPECT_GE(a.duration, 5);
            EXPECT_LT(a.duration, 11);
        }
    }
    EXPECT_EQ(a, b);
}

TEST(FloorSawState, FirstRestIsTheFirstDrawOfTheMixedSeed)
{
    FloorSawState saw = FloorSawState::start(0xd1b54a32d192ed03);
    EXPECT_DOUBLE_EQ(saw.remaining, 3.8800628128297117);
    EXPECT_EQ(saw.duration, saw.remaining);
    // This is the seed plus 0x9E3779B97F4A7C15, wrapped at 64 bits, which is the state after
    // exactly one draw. A second draw inside start() would change it.
    EXPECT_EQ(saw.randomState, 0x6fecc3ec50dd6918ull);
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        // The unsigned product wraps around by definition, which spreads the 200 seeds over the
        // whole 64-bit range.
        FloorSawState s = FloorSawState::start(seed * 0x9E3779B97F4A7C15ull);
        EXPECT_GE(s.remaining, 3);
        EXPECT_LT(s.remaining, 8);
    }
}

TEST(FloorSawState, StepCrossesIntoTheNextPhaseWithItsRemainder)
{
    FloorSawState saw;
    saw.remaining = 0.2;
    saw.duration = 7;
    // The rest uses 0.2 s of the step, and the other 0.3 s comes off the 1 s warning, leaving 0.7
    // s. Dropping the remainder would make the cycle depend on the step size.
    saw.advance(0.5);
    EXPECT_EQ(saw.phase, FloorSawPhase::warning);
    EXPECT_DOUBLE_EQ(saw.remaining, 0.7);
    EXPECT_EQ(saw.duration, 1);
}

TEST(FloorSawState, OneLongStepRunsAWholeCycle)
{
    FloorSawState saw;
    saw.remaining = saw.duration = 5;
    // A separate generator started from the saw's current state foretells the next rest without
    // consuming the saw's own draw.
    SplitMix64 random{saw.randomState};
    double nextRest = 5 + 6 * random.nextUnit();

    saw.advance(15);
    // 5 s of rest and 3.2 s of the cycle leave 6.8 s for the next rest.
    if (nextRest > 6.8) {
        // Which branch runs depends on the default state's draw. A rest of 6.8 s or less is over
        // by the end of the step, so the saw has to be in another phase.
        EXPECT_EQ(saw.phase, FloorSawPhase::retracted);
        EXPECT_NEAR(saw.remaining, nextRest - 6.8, 1e-12);
        EXPECT_EQ(saw.duration, nextRest);
    } else {
        EXPECT_NE(saw.phase, FloorSawPhase::retracted);
    }
    EXPECT_GE(saw.bladePhase, 0);
    EXPECT_LT(saw.bladePhase, 2 * std::numbers::pi);
    // 15 s at 4 pi radians per second is 60 pi, or 30 full turns. The angle counts the whole step,
    // rest included, and is kept within one turn.
    EXPECT_NEAR(saw.bladePhase, std::fmod(60 * std::numbers::pi, 2 * std::numbers::pi), 1e-12);
}

TEST(FloorSawState, ExposureFollowsThePhase)
{
    struct Case {
        FloorSawPhase phase;
        double remaining, duration, exposure;
    };
    // Rising counts up as 1 - remaining / duration, so 0.075 of 0.3 s left gives 0.75. Retracting
    // counts down as remaining / duration, so 0.1 of 0.4 s left gives 0.25.
    const Case cases[] = {
        {FloorSawPhase::retracted, 2, 8, 0},  {FloorSawPhase::warning, 0.5, 1, 0},
        {FloorSawPhase::rising, 0.3, 0.3, 0}, {FloorSawPhase::rising, 0.075, 0.3, 0.75},
        {FloorSawPhase::active, 1, 1.5, 1},   {FloorSawPhase::retracting, 0.1, 0.4, 0.25},
    };
    for (const Case& c : cases) {
        FloorSawState saw;
        saw.phase = c.phase;
        saw.remaining = c.remaining;
        saw.duration = c.duration;
        EXPECT_DOUBLE_EQ(saw.exposure(), c.exposure) << int(c.phase);
    }
}

TEST(FloorSawState, BadStepsChangeNothing)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    FloorSawState saw = FloorSawState::start(7);
    // Moving off the start state first means that a bad step which reset the saw would be noticed
    // too. The first rest lasts at least 3 s, so the saw is still resting here.
    saw.advance(0.25);
    FloorSawState before = saw;
    for (double dt : {0.0, -1.0, inf, -inf, std::nan("")}) {
        saw.advance(dt);
        EXPECT_EQ(saw, before) << dt;
    }
}

namespace {

struct Span {
    double lo, hi;
};

// The x extent of a strip, or nothing for an empty entry.
std::optional<Span> stripSpan(const std::vector<Point>& strip)
{
    // An empty strip is a legal entry: it keeps the place of a blade or tooth that is below the
    // floor.
    if (strip.empty()) return std::nullopt;
    EXPECT_EQ(strip.size(), 4u);
    // Strips start at the lower left and run counter-clockwise, 4 units deep about y = 0, so the
    // first two points carry the low and high x.
    EXPECT_EQ(strip[0].y, -2);
    EXPECT_EQ(strip[2].y, 2);
    return Span{strip[0].x, strip[1].x};
}

} // namespace

TEST(FloorSawGeometry, FullyOutShowsBladeAndUpperTeeth)
{
    // Entry 0 is the blade and entry 1 + i is tooth i, 30 degrees apart, with tooth 0 at the top
    // when the angle is 0.
    auto polygons = geometry::exposedPolygons(1, 0);
    ASSERT_EQ(polygons.size(), 13u);
    auto blade = stripSpan(polygons[0]);
    ASSERT_TRUE(blade);
    EXPECT_EQ(blade->lo, -22);
    EXPECT_EQ(blade->hi, 22);

    // Teeth 4 to 8 lie 120 to 240 degrees from the top, below the floor line even when the saw is
    // fully out. Teeth 3 and 9, at 90 degrees, straddle the line and still show.
    for (int i = 4; i <= 8; ++i)
        EXPECT_TRUE(polygons[1 + i].empty()) << "tooth " << i;
    auto tooth0 = stripSpan(polygons[1]);
    ASSERT_TRUE(tooth0);
    EXPECT_NEAR(tooth0->lo, -2, 1e-12);
    EXPECT_NEAR(tooth0->hi, 2, 1e-12);
    auto tooth3 = stripSpan(polygons[4]);
    ASSERT_TRUE(tooth3);
    EXPECT_NEAR(tooth3->lo, -25.96228033128061, 1e-12);
    EXPECT_NEAR(tooth3->hi, -21, 1e-12);
    auto tooth9 = stripSpan(polygons[10]);
    ASSERT_TRUE(tooth9);
    EXPECT_NEAR(tooth9->lo, 21, 1e-12);
    EXPECT_NEAR(tooth9->hi, 25.96228033128061, 1e-12);
    for (int i : {1, 2, 10, 11})
        EXPECT_FALSE(polygons[1 + i].empty()) << "tooth " << i;
}

TEST(FloorSawGeometry, BarelyOutShowsOnlyTheTopTooth)
{
    auto polygons = geometry::exposedPolygons(0.1, 0);
    ASSERT_EQ(polygons.size(), 13u);
    // Hidden parts leave empty entries instead of shortening the list, so an index means the same
    // tooth at any positive exposure.
    EXPECT_TRUE(polygons[0].empty());
    auto top = stripSpan(polygons[1]);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->lo, -1.7098108321445067, 1e-12);
    EXPECT_NEAR(top->hi, 1.7098108321445067, 1e-12);
    for (int k = 2; k < 13; ++k)
        EXPECT_TRUE(polygons[k].empty()) << "entry " << k;
}

TEST(FloorSawGeometry, HiddenSawHasNoPolygons)
{
    // With nothing showing the list itself is empty, unlike the 13 entries of a partly raised saw,
    // so callers must check for that before indexing. NaN counts as hidden.
    for (double exposure : {0.0, -0.5, std::nan("")})
        EXPECT_TRUE(geometry::exposedPolygons(exposure, 1).empty());
    // Past fully out counts as fully out.
    EXPECT_EQ(geometry::exposedPolygons(3, 0.4), geometry::exposedPolygons(1, 0.4));
}

TEST(FloorSawGeometry, AboveFloorKeepsTheStrictlyHigherPart)
{
    const std::vector<Point> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The result begins with the crossing on the closing edge from (0, 4) to (0, 0), then follows
    // the input order. The exact comparison fixes that starting point as well as the shape.
    EXPECT_EQ(geometry::aboveFloor(square, 1), (std::vector<Point>{{0, 1}, {4, 1}, {4, 4}, {0, 4}}));
    // The top edge only touches a floor at 4, and touching is not higher, so no flat sliver
    // remains.
    EXPECT_TRUE(geometry::aboveFloor(square, 4).empty());
    EXPECT_EQ(geometry::aboveFloor(square, -1), square);
    // Vertices exactly on the floor line enter only as crossing points.
    const std::vector<Point> diamond{{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
    EXPECT_EQ(geometry::aboveFloor(diamond, 0), (std::vector<Point>{{2, 0}, {0, 2}, {-2, 0}}));
}
