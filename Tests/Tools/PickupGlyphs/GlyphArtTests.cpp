/*
 * Checks the drawn pickup glyphs by their pixels and proportions, without reference images. The
 * list of names drives the repeatability and shape tests, so a new glyph is covered once the
 * expected count is raised. Names outside the list must give no size and an empty bitmap.
 */
#include "PickupGlyphs/GlyphArt.hpp"

#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::graphics::Bitmap;
using platform::graphics::Pixel;

TEST(GlyphArt, DrawsTheSameBytesEveryTime)
{
    for (std::string_view name : glyphs::names())
        EXPECT_EQ(platform::graphics::encodePng(glyphs::draw(name)),
                  platform::graphics::encodePng(glyphs::draw(name)))
            << name;
}

TEST(GlyphArt, GlyphsAreWhiteShapesInsideAClearBorder)
{
    ASSERT_EQ(glyphs::names().size(), 7u);
    for (std::string_view name : glyphs::names()) {
        const Bitmap image = glyphs::draw(name);
        const auto natural = glyphs::naturalSize(name);
        // Has to stop the test here, as the size is dereferenced next.
        ASSERT_TRUE(natural) << name;
        // Two pixels to each unit of natural size, rounded: a height of 17.3 units gives 34.6 and
        // so 35 pixels.
        EXPECT_EQ(image.width(), int(std::lround(natural->width * 2))) << name;
        EXPECT_EQ(image.height(), int(std::lround(natural->height * 2))) << name;
        EXPECT_GE(image.height(), 30) << name;
        EXPECT_LE(image.height(), 40) << name;

        int covered = 0, partly = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const Pixel p = image.at(x, y);
                // Premultiplied white: every channel equals the alpha.
                EXPECT_TRUE(p.r == p.a && p.g == p.a && p.b == p.a) << name << " at " << x << ", " << y;
                const bool border = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
                if (border) {
                    EXPECT_EQ(p.a, 0) << name << " border at " << x << ", " << y;
                }
                // Pixels more than half opaque make up the shape's area; those between clear and
                // solid are the softened edges, counted apart.
                covered += p.a > 127;
                partly += p.a > 0 && p.a < 255;
            }
        const double share = double(covered) / (image.width() * image.height());
        // The bounds reject a nearly empty picture and a nearly solid block.
        EXPECT_GT(share, 0.15) << name;
        EXPECT_LT(share, 0.8) << name;
        EXPECT_GT(partly, 20) << name << " is antialiased";
    }
}

TEST(GlyphArt, TallSubjectsStandTallerThanWide)
{
    // Height over width, so above 1 is tall. It dereferences the size unchecked and must be given
    // known names.
    auto aspect = [](std::string_view name) {
        auto s = glyphs::naturalSize(name);
        return s->height / s->width;
    };
    EXPECT_GT(aspect("shield.fill"), 1);
    EXPECT_GT(aspect("hourglass"), 1);
    EXPECT_LT(aspect("bolt.batteryblock.fill"), 1);
    EXPECT_LT(aspect("window"), 1);
    EXPECT_FALSE(glyphs::naturalSize("no-such-glyph"));
    EXPECT_TRUE(glyphs::draw("no-such-glyph").isEmpty());
}
