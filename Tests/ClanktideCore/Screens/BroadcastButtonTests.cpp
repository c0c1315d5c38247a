/*
 * Pins down the look of the broadcast buttons at three levels: the style's colours and factory,
 * the look that BroadcastButtonLook::make computes from plain values, and the pixels of a button's
 * drawn layer. The two table tests need no button, since make takes state, size, image size and
 * line height as arguments. The drawing test sets such states on real buttons and samples the
 * layer, to show that the look reaches the bitmap.
 */
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace clanktide {
namespace {

using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::graphics::Pixel;

TEST(BroadcastStyle, ColoursAreTheThemesOwnObjects)
{
    // Addresses are compared, not values, so a copied colour with the same numbers fails.
    EXPECT_EQ(&BroadcastStyle::ink(), &PitTheme::base());
    EXPECT_EQ(&BroadcastStyle::steel(), &PitTheme::panel());
    EXPECT_EQ(&BroadcastStyle::line(), &PitTheme::edge());
    EXPECT_EQ(&BroadcastStyle::muted(), &PitTheme::muted());
    EXPECT_EQ(&BroadcastStyle::ready(), &PitTheme::paper());
    EXPECT_EQ(&BroadcastStyle::coral(), &PitTheme::coral());
    // Cream is checked by value against white, then for being the same object on each call.
    EXPECT_EQ(BroadcastStyle::cream(), Color::white());
    EXPECT_EQ(&BroadcastStyle::cream(), &BroadcastStyle::cream());
}

TEST(BroadcastStyle, ButtonIsSetUpAndItsLabelFollowsTheTitle)
{
    auto button = BroadcastStyle::button("PAUSE", true);
    EXPECT_TRUE(button->prominent());
    EXPECT_TRUE(button->isFlipped());
    EXPECT_EQ(button->kind(), platform::shell::ButtonKind::custom);
    EXPECT_EQ(button->font().size(), 17);
    EXPECT_EQ(button->contentTintColor(), BroadcastStyle::cream());
    EXPECT_EQ(button->accessibility().label, "PAUSE");
    EXPECT_FALSE(button->onAction);
    // A new title replaces the label taken from the old one; a label set by hand afterwards stands
    // in place of the title.
    button->setTitle("RESUME");
    EXPECT_EQ(button->accessibility().label, "RESUME");
    button->setAccessibilityLabel("Resume Match");
    EXPECT_EQ(button->accessibility().label, "Resume Match");
    EXPECT_FALSE(BroadcastStyle::button("X", false)->prominent());
}

// Prominence picks the plate, the title colour and the highlight's strength; on brings the orange
// outline and the marker; pressing darkens the prominent plate by 18 %. Disabling fades the
// outline and title to 0.35 and leaves the plate as it was.
TEST(BroadcastButtonLook, DecisionsByState)
{
    const Color orange = PitTheme::orange();
    struct Case {
        const char* name;
        bool prominent, on, highlighted, enabled;
        Color plate, outline, title, highlight;
        bool marker;
    } cases[] = {
        {"plain", false, false, false, true, BroadcastStyle::steel(), BroadcastStyle::line(),
         BroadcastStyle::cream(), Color::white().withAlpha(0.13), false},
        {"prominent", true, false, false, true, orange, BroadcastStyle::line(), BroadcastStyle::ink(),
         Color::white().withAlpha(0.5), false},
        {"pressed prominent", true, false, true, true, orange.blended(0.18, Color::black()),
         BroadcastStyle::line(), BroadcastStyle::ink(), Color::white().withAlpha(0.5), false},
        {"on", false, true, false, true, PitTheme::panel(), orange, BroadcastStyle::cream(),
         Color::white().withAlpha(0.13), true},
        {"disabled", false, false, false, false, BroadcastStyle::steel(),
         BroadcastStyle::line().withAlpha(0.35), BroadcastStyle::cream().withAlpha(0.35),
         Color::white().withAlpha(0.13), false},
        {"disabled prominent", true, false, false, false, orange, BroadcastStyle::line().withAlpha(0.35),
         BroadcastStyle::ink().withAlpha(0.35), Color::white().withAlpha(0.5), false},
    };
    // The button is 80 × 30 in each case, so the rectangles stay the same: the plate is inset by 1
    // on each side, and the marker is its left 4 points.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto look = BroadcastButtonLook::make(c.prominent, c.on, c.highlighted, c.enabled, {80, 30},
                                              std::nullopt, 20);
        EXPECT_EQ(look.plate, c.plate);
        EXPECT_EQ(look.outline, c.outline);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.highlightColor, c.highlight);
        EXPECT_EQ(look.highlight, Rect(2, 1, 76, 1));
        EXPECT_EQ(look.plateRect, Rect(1, 1, 78, 28));
        EXPECT_EQ(look.marker.has_value(), c.marker);
        if (c.marker) {
            EXPECT_EQ(*look.marker, Rect(1, 1, 4, 28));
        }
    }
}

// The title rect is 17 high and sits 1 point below the middle: in a 36-high button, (36 − 17) / 2
// + 1 = 10.5. The side inset goes from 3 to 10 between widths 64 and 65, and without an image the
// title gets what the insets leave, 52 − 2 × 3 = 46.
TEST(BroadcastButtonLook, InsetsImageAndTitleRect)
{
    // An image is centred in a square box at x 7, and the title starts at the inset plus the box's
    // side. In the 60-high button the box is 38: the 10 × 20 image becomes 19 × 38 at x 7 + (38 −
    // 19) / 2 = 16.5, and the title starts at 10 + 38 = 48.
    struct Case {
        Size size;
        std::optional<Size> image;
        double lineHeight;
        double inset;
        std::optional<Rect> imageRect;
        Rect title;
    } cases[] = {
        {{52, 36}, std::nullopt, 14.4, 3, std::nullopt, {3, 10.5, 46, 17}},
        {{64, 36}, std::nullopt, 15, 3, std::nullopt, {3, 10.5, 58, 17}},
        {{65, 36}, std::nullopt, 15, 10, std::nullopt, {10, 10.5, 45, 17}},
        // A 20-high button scales its image's larger side to 13, and no image side passes 38.
        {{120, 20}, Size{26, 13}, 15, 10, Rect(7, 6.75, 13, 6.5), {23, 2.5, 87, 17}},
        {{120, 60}, Size{10, 20}, 15, 10, Rect(7 + 9.5, 11, 19, 38), {48, 22.5, 62, 17}},
        // Too small for its insets: nothing negative.
        {{4, 2}, std::nullopt, 15, 3, std::nullopt, {3, -6.5, 0, 17}},
    };
    for (const Case& c : cases) {
        auto look = BroadcastButtonLook::make(false, false, false, true, c.size, c.image, c.lineHeight);
        EXPECT_EQ(look.sideInset, c.inset);
        EXPECT_EQ(look.imageRect, c.imageRect);
        EXPECT_EQ(look.titleRect, c.title);
        EXPECT_GE(look.plateRect.width(), 0);
        EXPECT_GE(look.highlight.width(), 0);
    }
}

// The layer's pixel at a point of the flipped button (row 0 of the bitmap is the bottom).
Color pixelAt(const platform::graphics::Bitmap& layer, int x, int yFromTop)
{
    return layer.at(x, layer.height() - 1 - yFromTop).color();
}

void expectNear(Color a, Color b)
{
    EXPECT_NEAR(a.red, b.red, 0.02);
    EXPECT_NEAR(a.green, b.green, 0.02);
    EXPECT_NEAR(a.blue, b.blue, 0.02);
    EXPECT_NEAR(a.alpha, b.alpha, 0.02);
}

TEST(BroadcastButton, DrawsEachPlate)
{
    // Empty titles keep glyphs off the sampled middle, and drawing at scale 1 makes one point one
    // pixel.
    auto plain = BroadcastStyle::button("", false);
    plain->setFrame({0, 0, 80, 30});
    auto prominent = BroadcastStyle::button("", true);
    prominent->setFrame({0, 0, 80, 30});
    auto pressed = BroadcastStyle::button("", true);
    pressed->setFrame({0, 0, 80, 30});
    pressed->setHighlighted(true);
    auto on = BroadcastStyle::button("", false);
    on->setFrame({0, 0, 80, 30});
    on->setState(platform::shell::ControlState::on);

    expectNear(pixelAt(plain->drawLayer(1), 40, 15), BroadcastStyle::steel());
    expectNear(pixelAt(prominent->drawLayer(1), 40, 15), PitTheme::orange());
    expectNear(pixelAt(pressed->drawLayer(1), 40, 15), PitTheme::orange().blended(0.18, Color::black()));
    // The marker covers x 1 to 5, so x 3 hits it and x 40 hits the plate.
    auto onLayer = on->drawLayer(1);
    expectNear(pixelAt(onLayer, 3, 15), PitTheme::orange()); // the marker
    expectNear(pixelAt(onLayer, 40, 15), PitTheme::panel());
    // Corners outside the rounded plate stay clear.
    EXPECT_LT(pixelAt(plain->drawLayer(1), 0, 0).alpha, 0.05);
}

TEST(BroadcastButton, FocusRingHugsThePlate)
{
    auto button = BroadcastStyle::button("GO", false);
    button->setFrame({0, 0, 60, 24});
    // The ring follows the plate, inset by 1 on each side, and not the 60 × 24 frame.
    EXPECT_EQ(button->focusRingMask().boundingBox(), Rect(1, 1, 58, 22));
}

} // namespace
} // namespace clanktide
