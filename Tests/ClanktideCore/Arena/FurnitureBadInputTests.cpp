/*
 * Feeds NaN, infinities and impossible sizes to the arena furniture and checks that each piece
 * stays usable. Two rules are tested. Layout calls ignore a bad value and keep the last good
 * placement, while the animation calls fall back to a fixed pose, such as the arm at rest. Pieces
 * made from a bad rectangle or size come out with no children.
 */
#include "ClanktideCore/Arena/CornerHammer.hpp"
#include "ClanktideCore/Arena/FrameStripe.hpp"
#include "ClanktideCore/Arena/RailScrew.hpp"
#include "ClanktideCore/Arena/SpikeComb.hpp"
#include "ClanktideCore/Arena/WallSaw.hpp"

#include "ClanktideCore/Model/Combat/Combat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

// The scene hands the furniture its own numbers; none may become a broken picture.
TEST(FurnitureBadInput, NonFiniteValuesLeaveTheFurnitureAsItWas)
{
    for (double bad : {notANumber, inf, -inf}) {
        auto hammer = CornerHammer::make();
        // A good layout first, so there is a known placement for the bad calls to leave alone.
        hammer->layout({32, 32}, std::numbers::pi / 4);
        // A copy of the list. Comparing it later shows that the very same nodes are still there
        // and that nothing was rebuilt.
        const auto pad = hammer->stripes()->children();
        for (auto [pivot, heading] :
             {std::pair{Point{bad, 5}, 0.0}, {Point{5, bad}, 0.0}, {Point{5, 5}, bad}}) {
            hammer->layout(pivot, heading);
            EXPECT_EQ(hammer->pivot(), (Point{32, 32})) << bad;
            EXPECT_EQ(hammer->heading(), std::numbers::pi / 4) << bad;
            EXPECT_EQ(hammer->stripes()->children(), pad) << bad;
        }

        // The first argument poses the arm and the second drives the blinking, so each is spoiled
        // in turn with the other one valid.
        hammer->apply(bad, 1);
        EXPECT_NEAR(hammer->shaft()->xScale(), std::cos(Combat::hammerRestAngle), 1e-12)
            << "arm at rest " << bad;
        EXPECT_EQ(hammer->landing()->alpha(), 0) << bad;
        EXPECT_EQ(hammer->stripes()->alpha(), 1) << bad;
        hammer->apply(0.3, bad);
        EXPECT_EQ(hammer->stripes()->alpha(), 0.55) << "blinks as at time 0 " << bad;
        // The head's outline is worked out from the pose, so one bad number in it would show up in
        // these points.
        for (const Polygon& polygon : hammer->headMaterial())
            for (Point p : polygon)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << bad;

        auto screw = RailScrew::make();
        // A valid time goes in first, so the check covers falling back from a pose already
        // applied.
        screw->apply(0.25);
        screw->apply(bad);
        for (const auto& flight : screw->ribs())
            EXPECT_EQ(flight->position(), (Point{0, 0})) << bad;

        auto comb = SpikeComb::make({100, 200, 96, 14});
        const auto spikes = comb->children();
        // Spoils one of the four fields at a time, so a check that skips a field is caught.
        for (Rect row : {Rect{bad, 200, 96, 14}, Rect{100, bad, 96, 14}, Rect{100, 200, bad, 14},
                         Rect{100, 200, 96, bad}}) {
            comb->layout(row);
            EXPECT_EQ(comb->row(), Rect(100, 200, 96, 14)) << bad;
            EXPECT_EQ(comb->children(), spikes) << bad;
        }
        EXPECT_TRUE(SpikeComb::make({bad, 0, 0, 0})->children().empty()) << bad;

        auto saw = WallSaw::make();
        saw->layout({1280, 800});
        saw->layout({bad, 800});
        saw->layout({1280, bad});
        // The place for 1280 by 800: 52 in from the right edge and at half the height.
        EXPECT_EQ(saw->position(), (Point{1228, 400})) << bad;

        for (Size size : {Size{bad, 800}, Size{1280, bad}})
            EXPECT_TRUE(FrameStripe::make(size)->children().empty()) << bad;
    }
    // Sizes no arena has: nothing to stripe, and no endless loop.
    for (Size size : {Size{-5, 800}, Size{0, 0}, Size{1e300, 1e300}})
        EXPECT_TRUE(FrameStripe::make(size)->children().empty()) << size.width;
}
