/*
 * Checks the striped frame around the arena by sampling points instead of comparing paths. The
 * frame node holds one turned group of two shapes, yellow and black, and a mask cuts that group
 * down to bands along the four edges. The first test asks of each sample whether the mask lets it
 * through and which colour lies there; the second measures the stripes in the group's own
 * coordinates.
 */
#include "ClanktideCore/Arena/FrameStripe.hpp"

#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

// The mask is the union of its children, so one band holding the point is enough. Corners may lie
// in two bands.
bool underMask(const platform::scene::Node& mask, Point p)
{
    for (const auto& band : mask.children())
        if (band->frame().contains(p)) return true;
    return false;
}

} // namespace

TEST(FrameStripe, StripesCoverTheFourEdgeBandsAndNothingElseShows)
{
    for (Size size : {Size{300, 200}, Size{1280, 800}}) {
        auto frame = FrameStripe::make(size);
        EXPECT_EQ(frame->name(), "frame");
        EXPECT_EQ(frame->zPosition(), 2);
        ASSERT_TRUE(frame->maskNode());
        ASSERT_EQ(frame->children().size(), 1u);
        const auto& stripes = *frame->children()[0];
        EXPECT_EQ(stripes.position(), (Point{size.width / 2, size.height / 2}));
        EXPECT_EQ(stripes.zRotation(), std::numbers::pi / 4);
        ASSERT_EQ(stripes.children().size(), 2u);
        // The casts rely on the order of the children, yellow then black, which the colour checks
        // below confirm.
        const auto& yellow = static_cast<const ShapeNode&>(*stripes.children()[0]);
        const auto& black = static_cast<const ShapeNode&>(*stripes.children()[1]);
        EXPECT_EQ(yellow.fillColor(), Palette::hazardYellow());
        EXPECT_EQ(black.fillColor(), Palette::hazardBlack());

        const double w = size.width, h = size.height;
        int yellowHits = 0, blackHits = 0;
        // Samples fall at 0.25, 2.75, 5.25, 7.75, 10.25 and so on. None lands on a band edge at 10
        // or 10 short of the far side, where rounding could decide the answer.
        for (double y = 0.25; y < h; y += 2.5)
            for (double x = 0.25; x < w; x += 2.5) {
                const bool inBand = x < 10 || x > w - 10 || y < 10 || y > h - 10;
                EXPECT_EQ(underMask(*frame->maskNode(), {x, y}), inBand) << x << ", " << y;
                if (!inBand) continue;
                // Takes the point from the frame's space into the turned group's, since the stripe
                // paths are stored there.
                const Point local = stripes.convertPoint({x, y}, *frame);
                const bool inYellow = yellow.path().contains(local), inBlack = black.path().contains(local);
                // Unequal means exactly one of the two: a gap would give neither and an overlap
                // both.
                EXPECT_TRUE(inYellow != inBlack) << x << ", " << y << " lies under exactly one stripe";
                yellowHits += inYellow;
                blackHits += inBlack;
            }
        // The colours share the band about equally; the margin allows for stripes cut off by its
        // edges.
        EXPECT_NEAR(double(yellowHits) / (yellowHits + blackHits), 0.5, 0.05);
    }
}

TEST(FrameStripe, StripesAreEightPointsWideAlongTheDiagonal)
{
    auto frame = FrameStripe::make({300, 200});
    const auto& stripes = *frame->children()[0];
    const auto& yellow = static_cast<const ShapeNode&>(*stripes.children()[0]);
    // Across the stripes (the stripes' local y) the colour changes every 8 points.
    for (double v = -100; v < 100; v += 1) {
        const bool inYellow = yellow.path().contains({3, v + 0.5});
        // Rows are counted from -(diagonal + 40), about -400.56 for this size, and even rows are
        // yellow. For v = 0 the sum is about 401.06, which divided by 8 gives row 50, so yellow.
        // The half step keeps samples off the row edges.
        const long row = std::lround(std::floor((v + 0.5 + (std::hypot(300, 200) + 40)) / 8));
        EXPECT_EQ(inYellow, row % 2 == 0) << v;
    }
}
