/*
 * Checks how fonts are looked up, measured and registered. Fonts come from the system face, from a
 * PostScript name, from a family with a weight, or from a registered file, and failed lookups give
 * an empty result or the system font. Measurements are compared as relations, such as scaling and
 * spacing, because the system face differs between machines.
 */
#include "Platform/Graphics/Font.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::graphics;

namespace {

std::string geistFile(const char* face)
{
    return std::string(CLANKTIDE_SOURCE_ROOT) + "/Resources/LauncherArt/Fonts/Geist-" + face + ".ttf";
}

// Only the Regular file is looked for; it stands for the whole set of faces.
bool haveGeist() { return std::filesystem::exists(geistFile("Regular")); }

} // namespace

TEST(FontTests, SystemFaceHasSaneMetrics)
{
    // At size 20 the em box must measure 23.2, give or take 6. Points enlarged by 96 / 72 would
    // give about 30.9 and fail.
    Font font = Font::system(20);
    EXPECT_FALSE(font.familyName().empty());
    EXPECT_FALSE(font.postScriptName().empty());
    EXPECT_EQ(font.size(), 20);
    EXPECT_GT(font.ascender(), 10);
    EXPECT_LT(font.descender(), 0);
    EXPECT_GE(font.leading(), 0);
    EXPECT_DOUBLE_EQ(font.lineHeight(), font.ascender() - font.descender() + font.leading());
    // A point is one drawing unit: the em box spans about the size.
    EXPECT_NEAR(font.ascender() - font.descender(), 20 * 1.16, 20 * 0.3);
}

TEST(FontTests, SystemFaceIsFoundAgainByItsPostScriptName)
{
    Font bold = Font::system(14, FontWeight::bold);
    auto again = Font::named(bold.postScriptName(), 14);
    // Stops the test here if the lookup failed, since the lines below read through the optional.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->familyName(), bold.familyName());
    EXPECT_EQ(again->styleName(), bold.styleName());
    EXPECT_GT(bold.weight(), FontWeight::medium);
}

TEST(FontTests, UnknownFacesAndFilesFallBack)
{
    EXPECT_FALSE(Font::named("NoSuchFace-Regular", 12));
    // The fallback keeps the requested size, and for a family the requested weight as well.
    EXPECT_EQ(Font::namedOrSystem("NoSuchFace-Regular", 12), Font::system(12));
    EXPECT_EQ(Font::family("No Such Family", 12, FontWeight::bold), Font::system(12, FontWeight::bold));
    EXPECT_TRUE(Font::registerFile("/nonexistent/Nothing.ttf").empty());
    EXPECT_FALSE(Font::familyNameOfFile("/nonexistent/Nothing.ttf"));
    // A file that is not a font.
    EXPECT_TRUE(Font::registerFile(std::string(CLANKTIDE_SOURCE_ROOT) + "/CMakeLists.txt").empty());
    EXPECT_FALSE(Font::familyNameOfFile(std::string(CLANKTIDE_SOURCE_ROOT) + "/CMakeLists.txt"));
}

TEST(FontTests, AdvanceScalesWithSizeAndAddsLetterSpacingPerCharacter)
{
    Font small = Font::system(10), large = Font::system(30);
    double a = small.advance("CLANKTIDE");
    EXPECT_GT(a, 30);
    EXPECT_NEAR(large.advance("CLANKTIDE"), 3 * a, 0.05 * a);
    // Nine letters add 9 × 2, so the spacing also follows the last one.
    EXPECT_NEAR(small.advance("CLANKTIDE", 2), a + 9 * 2, 0.01);
    EXPECT_EQ(small.advance(""), 0);
    // UTF-8 text: an en dash is one character.
    EXPECT_NEAR(small.advance("1\u20135", 1), small.advance("1\u20135") + 3, 0.01);
}

TEST(FontTests, BoundsAreYUpFromTheBaseline)
{
    Font font = Font::system(40);
    auto ink = font.inkBounds("x");
    EXPECT_NEAR(ink.minY(), 0, 1.5);
    EXPECT_NEAR(ink.maxY(), font.xHeight(), 1.5);
    auto descending = font.inkBounds("g");
    EXPECT_LT(descending.minY(), -3);
    // Unlike the ink bounds, this box takes its height from the font and its width from the
    // advance, so it does not depend on which letters have tails. Spaces have an advance but no
    // ink, which gives the null rectangle below.
    auto box = font.bounds("xg", 1);
    EXPECT_DOUBLE_EQ(box.minY(), font.descender());
    EXPECT_DOUBLE_EQ(box.maxY(), font.ascender());
    EXPECT_DOUBLE_EQ(box.width(), font.advance("xg", 1));
    EXPECT_TRUE(font.inkBounds("   ").isNull());
}

TEST(FontTests, RegisteredGeistFacesAreFoundByPostScriptName)
{
    if (!haveGeist()) GTEST_SKIP() << "the Geist faces were not fetched";
    // The family name is read from the file before this test registers any face.
    EXPECT_EQ(Font::familyNameOfFile(geistFile("SemiBold")), "Geist");
    for (const char* face : {"Regular", "SemiBold", "ExtraBold"}) {
        auto names = Font::registerFile(geistFile(face));
        ASSERT_EQ(names.size(), 1u) << face;
        EXPECT_EQ(names[0], std::string("Geist-") + face);
        // Registering again is harmless.
        EXPECT_EQ(Font::registerFile(geistFile(face)), names);
        auto font = Font::named(names[0], 16);
        ASSERT_TRUE(font) << face;
        EXPECT_EQ(font->familyName(), "Geist");
        EXPECT_EQ(font->postScriptName(), names[0]);
    }
    // These lookups rely on the loop above: it registers the faces, and its assertions end the
    // test if one is missing, so the optionals hold a font here.
    Font regular = *Font::named("Geist-Regular", 16), heavy = *Font::named("Geist-ExtraBold", 16);
    EXPECT_GT(heavy.weight(), regular.weight());
    EXPECT_GT(heavy.advance("CLANKTIDE"), regular.advance("CLANKTIDE"));
    // Kerning is on: a kerned pair is narrower than its letters apart.
    EXPECT_LT(regular.advance("AV"), regular.advance("A") + regular.advance("V"));
    // Three weights of the family are registered by now, and the requested weight has to pick the
    // right one.
    EXPECT_EQ(Font::family("Geist", 16, FontWeight::semibold).postScriptName(), "Geist-SemiBold");
}
