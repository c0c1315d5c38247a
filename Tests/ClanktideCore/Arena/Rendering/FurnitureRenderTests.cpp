/*
 * Renders the arena's hazards and the pickup housings to bitmaps and checks them by counting
 * pixels of an expected colour in boxes around known positions. The positions come from the nodes
 * themselves or from the layout set up in the test, and the counts are lower bounds, so small
 * changes in antialiasing do not matter.
 */
#include "ClanktideCore/Arena/FurnitureStage.hpp"
#include "ClanktideCore/Arena/PickupGlyphs.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
using platform::render::Renderer;

namespace {

// Cuts the coordinates down to whole pixels, so it fits only pictures drawn at one pixel per scene
// unit.
Color at(const Bitmap& image, Point p) { return image.at(int(p.x), int(p.y)).color(); }

// Each channel must be within the tolerance by itself, and alpha is ignored. At 0.08, a red of
// 0.50 matches 0.57 but not 0.59.
bool near(Color a, Color b, double tolerance = 0.08)
{
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance &&
           std::abs(a.blue - b.blue) < tolerance;
}

// Pixels in a box brighter than `level` in every channel.
int brightPixels(const Bitmap& image, int x0, int y0, int x1, int y1, double level)
{
    // The upper bounds are left out, so a box from 10 to 20 is 10 pixels wide. The box must lie
    // inside the picture.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = image.at(x, y).color();
            n += c.red > level && c.green > level && c.blue > level;
        }
    return n;
}

} // namespace

TEST(FurnitureRendering, EveryHazardDrawsWhereItCuts)
{
    Renderer renderer;
    arena_test::FurnitureStage stage({1280, 800});
    stage.pose(0.3, 0.37); // the first hammer winding up, the others around their cycle
    const Bitmap image = renderer.snapshot(*stage.scene, 1280, 800);
    test_support::keepSnapshot(image, "furniture-1280x800");

    // This is the colour a bare stretch of floor must show, both between the hazards and at the
    // left edge.
    const Color floor = Color::rgb8(38, 41, 45);
    EXPECT_TRUE(near(at(image, {640, 250}), floor)) << "plain floor between the hazards";
    // The saw's black disc inside its bright teeth, the guard towards the wall.
    const Point saw = stage.saw->position();
    // The sample sits off the centre of the saw, at a spot where the disc is expected to be plain
    // black.
    EXPECT_TRUE(near(at(image, {saw.x - 12, saw.y + 8}), Palette::hazardBlack(), 0.1));
    EXPECT_GT(brightPixels(image, int(saw.x) - 31, int(saw.y) - 31, int(saw.x) + 31, int(saw.y) + 31, 0.6),
              100);
    // Each hammer pad shows yellow stripes under its pivot.
    for (const auto& hammer : stage.hammers) {
        // The box holds 40 × 40 = 1600 samples, so more than an eighth of them must be yellow.
        int yellow = 0;
        for (int dy = -20; dy < 20; ++dy)
            for (int dx = -20; dx < 20; ++dx)
                yellow += near(at(image, {hammer->pivot().x + dx, hammer->pivot().y + dy}),
                               Palette::hazardYellow(), 0.15);
        EXPECT_GT(yellow, 200) << hammer->pivot().x << ", " << hammer->pivot().y;
    }
    // The spikes are bright teeth on the dark strip; the screws' steel barrels carry bright flights.
    for (const auto& comb : stage.combs) {
        const auto row = comb->row();
        EXPECT_GT(
            brightPixels(image, int(row.minX()), int(row.minY()), int(row.maxX()), int(row.maxY()), 0.6),
            300);
    }
    for (const auto& screw : stage.screws) {
        // The box reaches 50 to either side and 8 up and down, 100 × 16 = 1600 pixels, of which
        // more than 150 must be bright.
        const Point c = screw->position();
        EXPECT_GT(brightPixels(image, int(c.x) - 50, int(c.y) - 8, int(c.x) + 50, int(c.y) + 8, 0.6), 150);
    }
    EXPECT_TRUE(near(at(image, {2, 400}), floor)) << "the striped frame stays hidden";
}

TEST(FurnitureRendering, EachPickupGlyphShowsWhiteInItsHousing)
{
    Renderer renderer;
    auto scene = platform::scene::Scene::make({960, 140});
    scene->setBackgroundColor(Color::rgb8(38, 41, 45));
    auto row = platform::scene::Node::make();
    // Doubles everything in the row, so a housing at (40, 44) is centred on pixel (80, 88).
    row->setScale(2);
    scene->addChild(row);
    std::vector<std::shared_ptr<SkillFile>> housings;
    for (std::size_t i = 0; i < DesktopPickup::count; ++i) {
        auto housing = SkillFile::make();
        housing->show(DesktopPickup::allCases()[i]);
        housing->setPosition({40.0 + 80 * i, 44});
        row->addChild(housing);
        housings.push_back(housing);
    }
    const Bitmap image = renderer.snapshot(*scene, 960, 140);
    test_support::keepSnapshot(image, "pickup-housings");

    for (std::size_t i = 0; i < housings.size(); ++i) {
        ASSERT_FALSE(housings[i]->glyph()->isHidden()) << i;
        // The same centre in pixels: the second housing, at x = 120, gives 240. The boxes below
        // are doubled as well, so the glyph's 36 × 40 pixels stand for 18 × 20 units. The caption
        // is looked for at smaller y, because y grows upwards here.
        const int cx = int(2 * (40 + 80 * i)), cy = 88;
        EXPECT_GT(brightPixels(image, cx - 18, cy - 20, cx + 18, cy + 20, 0.85), 150) << "glyph " << i;
        // The rim takes the pickup's colour.
        const Color rim = DesktopPickup::allCases()[i].color();
        // Counts the pickup's own colour over the whole housing, since the rim runs along its
        // outside and fills only a small part of the box.
        int tinted = 0;
        for (int y = cy - 34; y < cy + 34; ++y)
            for (int x = cx - 26; x < cx + 26; ++x)
                tinted += near(image.at(x, y).color(), rim, 0.12);
        EXPECT_GT(tinted, 60) << "rim " << i;
        // The caption below the housing.
        EXPECT_GT(brightPixels(image, cx - 34, cy - 60, cx + 34, cy - 38, 0.6), 20) << "caption " << i;
    }
}
