/*
 * Checks the theme's fonts and colours. A font request turns a weight into one of three Geist
 * faces, registers the faces on first use and falls back to the system font when a face is
 * missing. The tests on real faces need the font files and are skipped without them, while the
 * weight table and the fallback are checked either way.
 */
#include "ClanktideCore/Theme/PitTheme.hpp"

#include "Platform/Storage/Resources.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::FontWeight;

TEST(PitThemeTests, WeightsPickTheFaceWithStrictBoundaries)
{
    struct Case {
        FontWeight weight;
        const char* face;
    };
    // The raw values 0.2299 and 0.3999 must still give the lighter face, which shows that weights
    // are compared exactly and not rounded to the nearest named one.
    const Case cases[] = {
        {FontWeight::ultraLight, "Geist-Regular"},
        {FontWeight::thin, "Geist-Regular"},
        {FontWeight::light, "Geist-Regular"},
        {FontWeight::regular, "Geist-Regular"},
        {{0.2299}, "Geist-Regular"},
        {FontWeight::medium, "Geist-SemiBold"},
        {FontWeight::semibold, "Geist-SemiBold"},
        {{0.3999}, "Geist-SemiBold"},
        {FontWeight::bold, "Geist-ExtraBold"},
        {FontWeight::heavy, "Geist-ExtraBold"},
        {FontWeight::black, "Geist-ExtraBold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PitTheme::faceName(c.weight), c.face) << c.weight.value;
}

TEST(PitThemeTests, ColoursAreOneObjectEach)
{
    // The same address on each call, so callers may hold on to the reference.
    EXPECT_EQ(&PitTheme::paper(), &PitTheme::paper());
    EXPECT_EQ(PitTheme::paper(), Color::grey(235 / 255.0));
    EXPECT_EQ(PitTheme::orange(), Color::rgb(1, 101 / 255.0, 1 / 255.0));
    EXPECT_EQ(PitTheme::coral(), Color::rgb8(255, 71, 59));
    EXPECT_EQ(PitTheme::edge(), Color::grey(0.32));
    EXPECT_EQ(PitTheme::base().alpha, 1);
}

TEST(PitThemeTests, MissingFacesFallBackToTheSystemFace)
{
    EXPECT_EQ(PitTheme::faceOrSystem("Geist-Missing", 20, FontWeight::bold),
              Font::system(20, FontWeight::bold));
    Font fallback = PitTheme::faceOrSystem("Geist-Missing", 20, FontWeight::bold);
    EXPECT_EQ(fallback.size(), 20);
    // The fallback has to keep the requested weight as well as the size, so bold text stays bold.
    EXPECT_GT(fallback.weight(), FontWeight::medium);
}

TEST(PitThemeTests, ThemeFontsAreGeistByWeightAndRegisterOnce)
{
    // Must come before the next check, because asking for a font is what registers the faces.
    Font regular = PitTheme::font(16, FontWeight::regular);
    EXPECT_EQ(PitTheme::registerFaces(), 0); // the first font registered them already
    EXPECT_EQ(regular.size(), 16);
    // The checks above hold without the font files, so the skip comes only here.
    if (!platform::storage::findResource("Geist-Regular", "ttf", "LauncherArt/Fonts"))
        GTEST_SKIP() << "the Geist faces were not fetched";
    struct Case {
        FontWeight weight;
        const char* face;
    };
    for (Case c : {Case{FontWeight::regular, "Geist-Regular"}, Case{FontWeight::semibold, "Geist-SemiBold"},
                   Case{FontWeight::bold, "Geist-ExtraBold"}}) {
        Font font = PitTheme::font(16, c.weight);
        EXPECT_EQ(font.familyName(), "Geist");
        // All three faces share one family name, so only the PostScript name shows which was
        // picked.
        EXPECT_EQ(font.postScriptName(), c.face);
    }
    // Display text is the bold theme font at the given size.
    EXPECT_EQ(PitTheme::display(30), PitTheme::font(30, FontWeight::bold));
}
