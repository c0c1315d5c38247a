/*
 * Checks a launcher button in two ways: by asking for the look that a style and state lead to, and
 * by drawing it into a bitmap and reading single pixels. One helper builds the buttons and sets
 * the frame before anything is asked of them, because the picture area and the focus ring are
 * measured from it. The drawing test reuses one tile and changes its state between layers, so each
 * layer has to show the state at the time of its own call.
 */
#include "Clanktide/Launcher/PitButton.hpp"

#include "Clanktide/Launcher/PitInk.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace clanktide;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using Style = PitButton::Style;

namespace {

// Channels run from 0 to 1, so the default 0.02 allows about 5 steps of 255, which covers rounding
// in an 8-bit bitmap. Alpha is not compared.
bool near(Color a, Color b, double tolerance = 0.02)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// The colour at a point of the button's flipped coordinates in a layer drawn at scale 1.
Color at(const Bitmap& layer, double x, double y)
{
    // Bitmap rows count up from the bottom while button points count down from the top, so y is
    // turned over here. In a layer 82 high, y 11.5 gives 82 − 11.5 − 0.5 = row 70. Nothing clamps
    // the point, so it must lie inside the layer.
    return layer.at(int(x), int(layer.height() - y - 0.5)).color();
}

std::shared_ptr<PitButton> button(Style style, Rect frame, bool chosen = false)
{
    auto b = std::make_shared<PitButton>("Sparring", style);
    b->setFrame(frame);
    b->setChosen(chosen);
    return b;
}

} // namespace

TEST(PitButtonLook, FillsOutlinesAndTitlesFollowStyleAndState)
{
    const Color hotOrange = Color::rgb(1.0, 0.58, 0.27);
    const Color white = Color::white();
    // A row holds a style and state with the look they must give. The chosen rows are hot as well
    // and show that chosen wins: a chosen choice is filled with grey 0.86, not with the edge
    // colour of a hot one.
    struct Case {
        Style style;
        bool chosen, hot;
        Color fill, outline;
        double outlineWidth, radius, titleSize;
        Color title;
    } cases[] = {
        {Style::action, false, true, hotOrange, hotOrange, 1, 5, 17, PitInk::base()},
        {Style::action, false, false, PitInk::orange(), PitInk::orange(), 1, 5, 17, PitInk::base()},
        {Style::utility, false, true, PitInk::edge(), PitInk::edge(), 1, 4, 12, white},
        {Style::utility, false, false, PitInk::base(), PitInk::edge(), 1, 4, 12, white},
        {Style::choice, true, true, Color::grey(0.86), PitInk::edge(), 1, 4, 12, PitInk::base()},
        {Style::choice, false, true, PitInk::edge(), PitInk::edge(), 1, 4, 12, white},
        {Style::choice, false, false, PitInk::panel(), PitInk::edge(), 1, 4, 12, white},
        {Style::tile, true, true, PitTheme::panel(), PitInk::orange(), 2, 4, 13, PitInk::orange()},
        {Style::tile, false, true, Color::grey(0.18), PitInk::edge(), 1, 4, 13, white},
        {Style::tile, false, false, PitInk::panel(), PitInk::edge(), 1, 4, 13, white},
    };
    for (const Case& c : cases) {
        PitButtonLook look = PitButtonLook::of(c.style, c.chosen, c.hot, 100);
        // The number names the failing row: hundreds for the style, tens for chosen, units for
        // hot.
        SCOPED_TRACE(int(c.style) * 100 + c.chosen * 10 + c.hot);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.outline, c.outline);
        EXPECT_EQ(look.outlineWidth, c.outlineWidth);
        EXPECT_EQ(look.cornerRadius, c.radius);
        EXPECT_EQ(look.titleFont.size(), c.titleSize);
        EXPECT_EQ(look.titleColor, c.title);
        EXPECT_EQ(look.checkMark, c.style == Style::tile && c.chosen);
        EXPECT_EQ(look.arrow, c.style == Style::action);
    }
    // The last argument moves a tile's title between two sizes. The limit belongs to the larger
    // one: 94.9 still gives 11, and 95 gives 13.
    EXPECT_EQ(PitButtonLook::of(Style::tile, false, false, 90).titleFont.size(), 11);
    EXPECT_EQ(PitButtonLook::of(Style::tile, false, false, 94.9).titleFont.size(), 11);
    EXPECT_EQ(PitButtonLook::of(Style::tile, false, false, 95).titleFont.size(), 13);
}

TEST(PitButton, PressingIsHotWithoutHoverAndOnlyChosenTilesTakeFocus)
{
    auto primary = button(Style::action, {0, 0, 200, 46});
    EXPECT_FALSE(primary->isHot());
    // No hover is sent, so the highlight alone has to make the button hot and change its look.
    primary->setHighlighted(true);
    EXPECT_TRUE(primary->isHot());
    EXPECT_EQ(primary->look().fill, Color::rgb(1.0, 0.58, 0.27));

    auto tile = button(Style::tile, {0, 0, 96, 82});
    EXPECT_FALSE(tile->acceptsFirstResponder());
    tile->setChosen(true);
    EXPECT_TRUE(tile->acceptsFirstResponder());
    for (Style s : {Style::choice, Style::action, Style::utility})
        EXPECT_TRUE(button(s, {0, 0, 60, 30})->acceptsFirstResponder());

    // The mask is the 96 × 82 frame drawn in by 2 on each side: 96 − 4 = 92 and 82 − 4 = 78.
    EXPECT_EQ(tile->focusRingMask().boundingBox(), Rect(2, 2, 92, 78));
    EXPECT_EQ(tile->cursor(), platform::shell::Cursor::pointingHand);
    EXPECT_TRUE(tile->tracksHover());
    EXPECT_TRUE(tile->tracksHoverOnlyInKeyWindow());
    EXPECT_EQ(tile->accessibility().label, "Sparring");
}

TEST(PitButton, PicturesFitWithTheirAspect)
{
    // The picture area starts at (7, 5) and is 14 narrower and 27 lower than the bounds. A 100 ×
    // 100 picture scales by 0.55 to 55 × 55 and is centred across: 7 + (82 − 55) / 2 = 20.5. A
    // picture without width must still give finite numbers, here the area's centre (48, 32.5).
    struct Case {
        Rect bounds;
        Size picture;
        Rect expected;
    } cases[] = {
        {{0, 0, 96, 82}, {100, 100}, {20.5, 5, 55, 55}},   // square into 82 × 55
        {{0, 0, 96, 82}, {200, 50}, {7, 22.25, 82, 20.5}}, // wide
        {{0, 0, 20, 20}, {10, 10}, {7, 6, 6, 6}},          // area at its smallest, 6 × 8
        {{0, 0, 96, 82}, {0, 10}, {48, 32.5, 0, 0}},       // an empty picture lands nowhere
    };
    for (const Case& c : cases) {
        Rect r = PitButton::pictureRect(c.bounds, c.picture);
        EXPECT_NEAR(r.minX(), c.expected.minX(), 1e-9);
        EXPECT_NEAR(r.minY(), c.expected.minY(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

TEST(PitButton, EachStyleDrawsItsLook)
{
    // The action button: orange fill, a dark arrow at the right.
    Bitmap action = button(Style::action, {0, 0, 200, 46})->drawLayer(1);
    EXPECT_TRUE(near(at(action, 10, 23), Color::rgb8(255, 101, 1)));
    EXPECT_LT(at(action, 199 - 23 - 4, 23).red, 0.3);

    // A chosen tile: orange outline and check mark; an unchosen one neither.
    auto tile = button(Style::tile, {0, 0, 96, 82}, true);
    Bitmap chosen = tile->drawLayer(1);
    // This reads pixel column 1, the second of a chosen tile's 2-wide outline. An unchosen outline
    // is 1 wide, so the same column tells the two states apart.
    EXPECT_TRUE(near(at(chosen, 1.5, 41), PitInk::orange(), 0.05));
    EXPECT_TRUE(near(at(chosen, 95 - 13, 11.5), PitInk::orange(), 0.25));
    tile->setChosen(false);
    Bitmap plain = tile->drawLayer(1);
    EXPECT_FALSE(near(at(plain, 1.5, 41), PitInk::orange(), 0.2));
    EXPECT_TRUE(near(at(plain, 48, 30), PitInk::panel())) << "no picture: only the fill";

    // A picture fitted into the tile, upright: its top half red, bottom half blue.
    Bitmap picture(20, 20);
    // Row 0 is the bottom of a bitmap, so the red rows 10 to 19 are the upper half.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.at(x, y) =
                platform::graphics::Pixel::premultiplied(y >= 10 ? Color::rgb(1, 0, 0) : Color::rgb(0, 0, 1));
    tile->setPicture(std::make_shared<const platform::shell::Image>(picture, Size{20, 20}));
    Bitmap withPicture = tile->drawLayer(1);
    Rect area = PitButton::pictureRect(tile->bounds(), {20, 20});
    // Samples at a quarter and three quarters of the height keep clear of the seam, where scaling
    // may mix red and blue.
    Color top = at(withPicture, area.midX(), area.minY() + area.height() * 0.25);
    Color bottom = at(withPicture, area.midX(), area.minY() + area.height() * 0.75);
    EXPECT_GT(top.red, 0.9);
    EXPECT_GT(bottom.blue, 0.9);
    EXPECT_TRUE(near(at(withPicture, area.minX() - 3, area.midY()), PitInk::panel()))
        << "left of the fitted picture";

    // Choice chips: light grey when chosen, the panel colour otherwise; utility buttons the base.
    EXPECT_TRUE(
        near(at(button(Style::choice, {0, 0, 100, 32}, true)->drawLayer(1), 5, 5), Color::grey(0.86)));
    EXPECT_TRUE(near(at(button(Style::choice, {0, 0, 100, 32})->drawLayer(1), 5, 5), PitInk::panel()));
    EXPECT_TRUE(near(at(button(Style::utility, {0, 0, 100, 30})->drawLayer(1), 5, 5), PitInk::base()));
}
