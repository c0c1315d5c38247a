/*
 * Checks the garage's layout as plain numbers, without building any views. A helper fills the
 * layout input the way a given screen would, and each case compares the computed rectangles with
 * written-out ones. Two units are in play: the action strip is measured in window points, while
 * the rest is in garage units, which are window points divided by the scale. Many positions follow
 * from the one above, so a changed height or gap moves several expected values at once.
 */
#include "ClanktideCore/Screens/GarageLayout.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

::testing::AssertionResult near(Rect actual, Rect expected)
{
    // The tolerance absorbs rounding from fractional column widths. A NaN coordinate fails every
    // comparison and so counts as a mismatch, not a pass.
    const double e = 1e-9;
    if (std::abs(actual.minX() - expected.minX()) < e && std::abs(actual.minY() - expected.minY()) < e &&
        std::abs(actual.width() - expected.width()) < e && std::abs(actual.height() - expected.height()) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.minX() << ", " << actual.minY() << ", " << actual.width() << ", "
           << actual.height() << ") instead of (" << expected.minX() << ", " << expected.minY() << ", "
           << expected.width() << ", " << expected.height() << ")";
}

// The visibility flags come from the same screen texts the garage shows, so a button without a
// title takes no part in the layout. Giving `canvasWidth` makes the canvas narrower than the
// frame, which is how the stacked layout is reached without a small window.
GarageLayout at(Size frame, GarageScreen screen = GarageScreen::garage,
                std::optional<double> canvasWidth = {})
{
    GarageLayout::Input in;
    in.frame = frame;
    in.screen = screen;
    const GarageScreenText text = GarageScreenText::of(screen, BotSelection::kilnjaw);
    in.primaryVisible = text.primary.has_value();
    in.secondaryVisible = text.secondary.has_value();
    in.windowedVisible = garage_screen::showsWindowedChoice(screen);
    in.canvasWidth = canvasWidth;
    return GarageLayout::compute(in);
}

} // namespace

TEST(GarageLayout, DesignSizeGarageScreen)
{
    const GarageLayout l = at({1280, 800});
    EXPECT_DOUBLE_EQ(l.scale, 1);
    EXPECT_FALSE(l.narrow);
    EXPECT_EQ(l.columns, 5);
    // The left column starts at the 24 margin and the right one 36 after its end: 24 + 630.4 + 36
    // = 690.4. What remains up to the right margin is 1280 - 24 - 690.4 = 565.6.
    EXPECT_NEAR(l.leftWidth, 630.4, 1e-9);
    EXPECT_NEAR(l.rightX, 690.4, 1e-9);
    EXPECT_NEAR(l.rightWidth, 565.6, 1e-9);
    // Five columns share 1280 - 48 of margins - 32 of gaps, which gives 240 each and a step of
    // 248. Rows step by 43 + 8 = 51, and the grid ends 20 below the last row, at 289 + 43 + 20 =
    // 352.
    const double xs[] = {24, 272, 520, 768, 1016}, ys[] = {187, 238, 289};
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(near(l.roster[std::size_t(i)], {xs[i % 5], ys[i / 5], 240, 43})) << i;
    EXPECT_DOUBLE_EQ(l.gridEnd, 352);
    EXPECT_TRUE(l.stripShown);
    EXPECT_FALSE(l.stripTwoRows);
    EXPECT_TRUE(near(l.stripFrame, {0, 730, 1280, 70}));
    EXPECT_TRUE(near(l.scroll, {0, 0, 1280, 730}));
    // The preview takes the height left above the strip. Below the roster the key help needs 14 of
    // gap, its own 70 and 12 to the strip, so 730 - 352 - 96 = 282. In the 640 by 400 case the
    // strip leaves only 576, and the same sum gives 128.
    EXPECT_TRUE(near(l.portrait, {24, 352, 630.4, 282}));
    EXPECT_TRUE(near(l.heroFrame, l.portrait));
    EXPECT_TRUE(near(l.modelName, {690.4, 347, 565.6, 45}));
    EXPECT_TRUE(near(l.weaponName, {692.4, 393, 563.6, 25}));
    EXPECT_TRUE(near(l.stats, {692.4, 468, 563.6, 112}));
    EXPECT_TRUE(near(l.tradeoff, {692.4, 594, 557.6, 100}));
    EXPECT_TRUE(near(l.controls, {26, 648, 628.4, 70}));
    EXPECT_TRUE(near(l.specFrame, {678.4, 347, 577.6, 350}));
    EXPECT_TRUE(near(l.eyebrow, {940, 34, 316, 24}));
    EXPECT_FALSE(l.eyebrowHidden);
    // The strip's one row, in window points.
    EXPECT_TRUE(l.controlsInStrip);
    EXPECT_TRUE(near(l.launcher, {24, 14, 160, 42}));
    EXPECT_TRUE(near(l.quit, {194, 14, 72, 42}));
    EXPECT_TRUE(near(l.windowed, {276, 21, 180, 28}));
    EXPECT_TRUE(near(l.primary, {1046, 14, 210, 42}));
    EXPECT_TRUE(near(l.storeButton, {876, 14, 160, 42}));
    // The canvas is 48 units taller than the scroll area above it, so the garage can be scrolled
    // even at design size.
    EXPECT_TRUE(near(l.canvas, {0, 0, 1280, 778}));
}

// The scale is the smaller of width / 1280 and height / 800, and the bounds are the frame divided
// by it. For 1920 by 1000 that is min(1.5, 1.25) = 1.25 and bounds of 1536 by 800. The bounds are
// therefore at least 1280 wide in every row and the columns never stack, while the strip still
// breaks into two rows in the 640-point window.
TEST(GarageLayout, StripTestsWindowPointsWhileColumnsTestDesignUnits)
{
    struct Row {
        Size frame;
        double scale;
        Size bounds;
        bool twoRows;
        double stripHeight; // garage units
    } rows[] = {
        {{640, 400}, 0.5, {1280, 800}, true, 224},
        {{1000, 800}, 0.78125, {1280, 1024}, false, 89.6},
        {{2560, 1600}, 2, {1280, 800}, false, 35},
        {{1920, 1000}, 1.25, {1536, 800}, false, 56},
    };
    for (const Row& row : rows) {
        const GarageLayout l = at(row.frame);
        EXPECT_DOUBLE_EQ(l.scale, row.scale) << row.frame.width;
        EXPECT_NEAR(l.bounds.width, row.bounds.width, 1e-9);
        EXPECT_NEAR(l.bounds.height, row.bounds.height, 1e-9);
        EXPECT_FALSE(l.narrow) << row.frame.width;
        EXPECT_EQ(l.stripTwoRows, row.twoRows) << row.frame.width;
        // The strip's 70 or 112 window points are divided by the scale to get garage units: 112 /
        // 0.5 = 224 and 70 / 0.78125 = 89.6.
        EXPECT_NEAR(l.stripHeight, row.stripHeight, 1e-9) << row.frame.width;
        EXPECT_NEAR(l.stripFrame.maxY(), row.bounds.height, 1e-9);
        EXPECT_DOUBLE_EQ(l.stripBounds.width, row.frame.width);
        EXPECT_DOUBLE_EQ(l.stripBounds.height, row.twoRows ? 112 : 70);
        // At its full 1280-unit width the roster stands unscaled above the strip.
        if (row.bounds.width == 1280) {
            EXPECT_TRUE(near(l.roster[6], {272, 238, 240, 43}));
        }
    }
    const GarageLayout small = at({640, 400});
    EXPECT_TRUE(near(small.launcher, {16, 12, 160, 34}));
    EXPECT_TRUE(near(small.storeButton, {186, 12, 180, 34}));
    EXPECT_TRUE(near(small.quit, {552, 12, 72, 34}));
    EXPECT_TRUE(near(small.windowed, {16, 64, 180, 28}));
    EXPECT_TRUE(near(small.primary, {394, 58, 230, 42}));
    // Less room above the strip: the preview shrinks to what is left under the roster.
    EXPECT_TRUE(near(small.portrait, {24, 352, 630.4, 128}));
}

TEST(GarageLayout, NarrowCanvasStacksTheColumns)
{
    const GarageLayout l = at({1280, 800}, GarageScreen::garage, 850);
    EXPECT_TRUE(l.narrow);
    EXPECT_EQ(l.columns, 3);
    // Fifteen machines in three columns make five rows: 187 + 4 * 51 + 43 + 20 = 454. The preview
    // then has a fixed height of 300, as the stacked page scrolls instead of fitting above the
    // strip.
    EXPECT_DOUBLE_EQ(l.gridEnd, 454);
    EXPECT_DOUBLE_EQ(l.leftWidth, 802);
    EXPECT_DOUBLE_EQ(l.rightWidth, 802);
    EXPECT_DOUBLE_EQ(l.titleSize, 34);
    EXPECT_DOUBLE_EQ(l.subtitleSize, 15);
    EXPECT_FALSE(l.eyebrowHidden);
    // The width is what two margins of 24 and two gaps of 8 leave, shared by three: 262. Index 4
    // is the second column of the second row.
    const double w = (850 - 48 - 16) / 3.0;
    EXPECT_TRUE(near(l.roster[4], {24 + (w + 8), 187 + 51, w, 43}));
    EXPECT_TRUE(near(l.portrait, {24, 454, 802, 300}));
    // The factory card stands under the preview, the key help under the card.
    EXPECT_TRUE(near(l.modelName, {24, 778, 802, 45}));
    EXPECT_TRUE(near(l.tradeoff, {26, 1025, 794, 100}));
    EXPECT_TRUE(near(l.controls, {26, 1141, 800, 70}));
    EXPECT_TRUE(near(l.specFrame, {12, 778, 814, 350}));
    EXPECT_TRUE(at({1280, 800}, GarageScreen::garage, 700).eyebrowHidden);

    // Controls on the canvas stack too: the check box, then primary, then the back row.
    const GarageLayout paused = at({1280, 800}, GarageScreen::paused, 850);
    // Offsets from the first control: the check box is 28 high with 8 below it, giving 36, and
    // primary is 42 high with 10 below it, giving 88. Secondary and quit share the last row, 700 +
    // 12 + 90 = 802.
    const double y = paused.contentBottom + 14;
    EXPECT_TRUE(near(paused.windowed, {24, y, 802, 28}));
    EXPECT_TRUE(near(paused.primary, {24, y + 36, 802, 42}));
    EXPECT_TRUE(near(paused.secondary, {24, y + 88, 700, 42}));
    EXPECT_TRUE(near(paused.quit, {736, y + 88, 90, 42}));
}

TEST(GarageLayout, CloseupWidensTheLeftColumnAndTheStrip)
{
    const GarageLayout l = at({1280, 800}, GarageScreen::closeup);
    // A wider left column pushes the right one along by the same rule: 24 + 784 + 36 = 844, which
    // leaves 412. With no strip shown its height is 0 and the scroll area takes the full frame.
    EXPECT_NEAR(l.leftWidth, 784, 1e-9);
    EXPECT_NEAR(l.rightX, 844, 1e-9);
    EXPECT_NEAR(l.rightWidth, 412, 1e-9);
    EXPECT_TRUE(near(l.portrait, {24, 206, 784, 420}));
    EXPECT_FALSE(l.stripShown);
    EXPECT_DOUBLE_EQ(l.stripHeight, 0);
    EXPECT_TRUE(near(l.scroll, {0, 0, 1280, 800}));
}

TEST(GarageLayout, ControlsSitOnTheCanvasOffTheGarageAndReadyScreens)
{
    const GarageLayout paused = at({1280, 800}, GarageScreen::paused);
    EXPECT_FALSE(paused.controlsInStrip);
    EXPECT_TRUE(near(paused.portrait, {24, 206, 630.4, 326}));
    // The controls follow the content: 652 + 14 = 666 for the buttons, and 666 + 42 = 708 for
    // their bottom edge.
    EXPECT_DOUBLE_EQ(paused.contentBottom, 652);
    EXPECT_TRUE(near(paused.primary, {1026, 666, 230, 42}));
    EXPECT_TRUE(near(paused.secondary, {804, 666, 210, 42}));
    EXPECT_TRUE(near(paused.quit, {24, 666, 90, 42}));
    EXPECT_TRUE(near(paused.windowed, {132, 673, 210, 30}));
    EXPECT_DOUBLE_EQ(paused.controlsBottom, 708);
    EXPECT_TRUE(near(paused.canvas, {0, 0, 1280, 800}));

    // The ready screen keeps its strip; its preview is not under a roster.
    const GarageLayout ready = at({1280, 800}, GarageScreen::ready);
    EXPECT_TRUE(ready.controlsInStrip);
    EXPECT_TRUE(near(ready.portrait, {24, 206, 630.4, 326}));
    EXPECT_TRUE(near(ready.secondary, {876, 14, 160, 42}));
}

TEST(GarageLayout, StoreScreenPlacesTheBayAndDrawsNoRule)
{
    const GarageLayout l = at({1280, 800}, GarageScreen::store);
    EXPECT_TRUE(near(l.finishPreview, {24, 288, 630.4, 260}));
    EXPECT_TRUE(near(l.previewCaption, {26, 556, 626.4, 20}));
    // Picker, gap and apply button together fill the left column: 406.4 + 12 + 212 = 630.4. With
    // the primary button hidden, the way back takes its place at the right, 24 below the picker
    // row.
    EXPECT_TRUE(near(l.finishPicker, {24, 592, 406.4, 36}));
    EXPECT_TRUE(near(l.applyFinish, {442.4, 592, 212, 36}));
    EXPECT_TRUE(near(l.heroFrame, l.finishPreview));
    EXPECT_TRUE(l.specFrame.isEmpty());
    // The way back and quit follow the picker row; primary is hidden there.
    EXPECT_TRUE(near(l.secondary, {1026, 652, 230, 42}));
    EXPECT_TRUE(near(l.quit, {24, 652, 90, 42}));
    EXPECT_DOUBLE_EQ(l.controlsBottom, 694);
}

// A window can briefly have no size, or an extreme one, while it is created or resized. The scale
// must stay above zero because the bounds are divided by it, and views must keep at least one unit
// in each direction.
TEST(GarageLayout, DegenerateFramesStayFinite)
{
    for (Size frame : {Size{0, 0}, Size{1, 1}, Size{-5, 10}, Size{10, 100000}}) {
        const GarageLayout l = at(frame);
        EXPECT_GT(l.scale, 0);
        EXPECT_TRUE(std::isfinite(l.bounds.width) && std::isfinite(l.bounds.height));
        EXPECT_GE(l.portrait.width(), 1);
        EXPECT_GE(l.portrait.height(), 1);
        EXPECT_GE(l.roster[14].width(), 1);
    }
}
