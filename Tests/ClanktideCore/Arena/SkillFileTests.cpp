/*
 * Checks the pickup housing through its nodes, without rendering: caption, rim colour, glyph
 * texture and size, labels and outline. Show() sets the housing up for a pickup, and setGlyph()
 * swaps only the image, which lets the tests feed it odd sizes and missing pictures. Glyph
 * textures come from a shared lookup that reads the resource folder.
 */
#include "ClanktideCore/Arena/SkillFile.hpp"

#include "ClanktideCore/Arena/PickupGlyphs.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Scene/Texture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::scene::LabelNode;
using platform::scene::Texture;
using platform::scene::VerticalAlignment;

namespace {

// Only the size of the bitmap matters to these tests, so nothing is painted into it.
std::shared_ptr<const Texture> imageOf(int width, int height)
{
    return Texture::fromBitmap(Bitmap(width, height));
}

} // namespace

TEST(SkillFile, EachPickupShowsItsCaptionRimAndGlyph)
{
    const struct {
        DesktopPickup pickup;
        const char* caption;
        const char* glyph;
    } cases[] = {
        {DesktopPickup::shield, "SHIELD", "shield.fill"},
        {DesktopPickup::power, "POWER PACK", "bolt.batteryblock.fill"},
        {DesktopPickup::clutter, "FILE CLUTTER", "doc.on.doc.fill"},
        {DesktopPickup::cage, "WINDOW CAGE", "window"},
        {DesktopPickup::malware, "MALWARE", "ladybug.fill"},
        {DesktopPickup::xp, "XP SLOW MODE", "hourglass"},
    };
    // One housing goes through all the pickups, so each show() has to replace what the one before
    // it left behind.
    auto housing = SkillFile::make();
    for (auto c : cases) {
        housing->show(c.pickup);
        EXPECT_EQ(housing->caption()->text(), c.caption);
        EXPECT_EQ(housing->rim()->strokeColor(), c.pickup.color());
        EXPECT_EQ(PickupGlyphs::name(c.pickup), c.glyph);
        // The build draws every glyph; each is read once and shared.
        auto image = PickupGlyphs::texture(c.glyph);
        // Stops here when the glyph is missing, because the comparisons below would also hold for
        // two null pointers.
        ASSERT_TRUE(image) << c.glyph << " was not drawn into the resources";
        // Compares pointers, not pictures: a second lookup must return the very same texture.
        EXPECT_EQ(PickupGlyphs::texture(c.glyph), image);
        EXPECT_EQ(housing->glyph()->texture(), image);
        EXPECT_FALSE(housing->glyph()->isHidden());
        const Size size = housing->glyph()->size();
        EXPECT_LE(size.width, 18 + 1e-9) << c.glyph;
        EXPECT_LE(size.height, 20 + 1e-9) << c.glyph;
        // At least one side must touch the 18 × 20 box, so a glyph that is merely small enough
        // does not pass.
        EXPECT_TRUE(std::abs(size.width - 18) < 1e-9 || std::abs(size.height - 20) < 1e-9) << c.glyph;
    }
}

TEST(SkillFile, StartsOnTheShieldWithItsLabels)
{
    auto housing = SkillFile::make();
    EXPECT_EQ(housing->name(), "skill-file");
    EXPECT_EQ(housing->zPosition(), 6);
    EXPECT_FALSE(housing->collected);
    EXPECT_EQ(housing->caption()->text(), "SHIELD");
    EXPECT_EQ(housing->caption()->fontSize(), 10);
    EXPECT_EQ(housing->caption()->position(), (Point{0, -19}));
    EXPECT_EQ(housing->caption()->verticalAlignment(), VerticalAlignment::top);
    // Only the name of the face is compared, so the size of 14 asked for here need not match the
    // label's 10.
    const std::string face = PitTheme::font(14, platform::graphics::FontWeight::bold).postScriptName();
    EXPECT_EQ(housing->caption()->fontName(), face);
    // The hint is found by its text among the children, and the check after the loop keeps a
    // missing one from being dereferenced.
    std::shared_ptr<LabelNode> hint;
    for (const auto& child : housing->children())
        if (auto label = std::dynamic_pointer_cast<LabelNode>(child); label && label->text() == "DRIVE OVER")
            hint = label;
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->fontSize(), 7.5);
    EXPECT_EQ(hint->fontName(), face);
    EXPECT_EQ(hint->position(), (Point{0, -30}));
    EXPECT_EQ(hint->verticalAlignment(), VerticalAlignment::top);
}

TEST(SkillFile, GlyphsFitTheBoxAtTheirOwnAspect)
{
    // The scale is the smaller of 18 / width and 20 / height. For 40 × 20 that is 0.45, giving 18
    // × 9; for 10 × 40 it is 0.5, giving 5 × 20. The 20 × 20 case shrinks to the width, and 36 ×
    // 40 fills the box exactly.
    const struct {
        int width, height;
        Size fitted;
    } cases[] = {{20, 20, {18, 18}}, {40, 20, {18, 9}}, {10, 40, {5, 20}}, {36, 40, {18, 20}}};
    auto housing = SkillFile::make();
    for (auto c : cases) {
        housing->setGlyph(imageOf(c.width, c.height));
        EXPECT_NEAR(housing->glyph()->size().width, c.fitted.width, 1e-12) << c.width << " × " << c.height;
        EXPECT_NEAR(housing->glyph()->size().height, c.fitted.height, 1e-12) << c.width << " × " << c.height;
        EXPECT_FALSE(housing->glyph()->isHidden());
    }
}

// An untextured sprite would draw a white block, so no image means no glyph until one comes back.
TEST(SkillFile, MissingOrBrokenGlyphHidesTheSprite)
{
    const auto folder = std::filesystem::temp_directory_path() / "clanktide-skill-file-glyphs";
    std::filesystem::create_directories(folder / "LauncherArt/Glyphs");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the lookup reads it.
    std::ofstream(folder / "LauncherArt/Glyphs/broken-glyph.png") << "not a png";
    // Points the resource lookup at the temporary folder. It has to be undone before the housing
    // below asks for its real glyphs.
    setenv("CLANKTIDE_RESOURCES", folder.c_str(), 1);
    EXPECT_FALSE(PickupGlyphs::texture("broken-glyph"));
    EXPECT_FALSE(PickupGlyphs::texture("no-such-glyph"));
    unsetenv("CLANKTIDE_RESOURCES");
    std::filesystem::remove_all(folder);

    auto housing = SkillFile::make();
    // The last image is not null but has no area, so the housing must check the size as well as
    // the pointer.
    for (auto image :
         {PickupGlyphs::texture("broken-glyph"), PickupGlyphs::texture("no-such-glyph"), imageOf(0, 0)}) {
        // Brings a visible glyph back in each round, so the hiding that follows can only come from
        // setGlyph().
        housing->show(DesktopPickup::power);
        ASSERT_FALSE(housing->glyph()->isHidden());
        housing->setGlyph(image);
        EXPECT_TRUE(housing->glyph()->isHidden());
        EXPECT_FALSE(housing->glyph()->texture());
    }
    // Being hidden must not stick: the next pickup with a good image shows its glyph again.
    housing->show(DesktopPickup::cage);
    EXPECT_FALSE(housing->glyph()->isHidden());
    EXPECT_EQ(housing->glyph()->texture(), PickupGlyphs::texture("window"));
}

TEST(SkillFile, HousingIsTheRectangleWithFivePointCornerCuts)
{
    // The rectangle runs from (-13, -17) to (13, 17). Cutting 5 off each corner leaves 13 - 5 = 8
    // across and 17 - 5 = 12 up, the numbers in the expected points.
    const auto elements = SkillFile::housing({-13, -17, 26, 34}).elements();
    const Point expected[] = {{-8, -17}, {8, -17}, {13, -12}, {13, 12},
                              {8, 17},   {-8, 17}, {-13, 12}, {-13, -12}};
    ASSERT_EQ(elements.size(), 9u) << "eight corners, closed";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(elements[i].end(), expected[i]) << i;
    EXPECT_EQ(elements[8].kind, platform::geometry::PathElement::Kind::close);
}
