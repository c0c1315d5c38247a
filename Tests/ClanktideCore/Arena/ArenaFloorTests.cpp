/*
 * Checks the floor picture that is baked from a deck image, with its markings drawn in, and then
 * kept in a small cache. Size and marking geometry are tested as plain numbers first, then the
 * cache, then the fallback for unusable images, and last the baked pixels. The image file, the
 * cache and the bake counter are shared by the whole process, so tests that bake put their own
 * deck in place first and compare counts with a starting value.
 */
#include "ArenaTestDeck.hpp"

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Arena/ArenaField.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::scene::SpriteNode;

namespace {

// Mean of r + g + b over a box of floor points, in a bake of `size` at its own scale.
double brightness(const Bitmap& b, Size size, Rect points)
{
    double s = ArenaFloor::bakeScale(size);
    // The near edge is rounded down and the far edge up, so even a box 2 points wide covers every
    // pixel it touches.
    int x0 = int(points.minX() * s), x1 = int(std::ceil(points.maxX() * s));
    int y0 = int(points.minY() * s), y1 = int(std::ceil(points.maxY() * s));
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const auto& p = b.at(x, y);
            sum += p.r + p.g + p.b;
        }
    // The sum of three 8-bit channels goes up to 765, which is the scale for the margins of 10 and
    // 20 used below. An empty box gives 0 and no division by zero.
    return sum / std::max(n, 1);
}

// Both edges are rounded down here and the pixel count is not guarded, so the box must cover at
// least one whole pixel. The ring boxes are 3 points wide, about 6 pixels at this floor's scale.
Color meanColor(const Bitmap& b, Size size, Rect points)
{
    double s = ArenaFloor::bakeScale(size);
    double r = 0, g = 0, bl = 0;
    int n = 0;
    for (int y = int(points.minY() * s); y < int(points.maxY() * s); ++y)
        for (int x = int(points.minX() * s); x < int(points.maxX() * s); ++x, ++n) {
            r += b.at(x, y).r, g += b.at(x, y).g, bl += b.at(x, y).b;
        }
    return Color::rgb(r / n / 255, g / n / 255, bl / n / 255);
}

} // namespace

TEST(ArenaFloor, BitmapSizesAndGeometry)
{
    // The bake takes two pixels a point until a side would pass 2048. For 1088 × 688 the scale is
    // 2048 / 1088, about 1.882, which gives 1295.06 rows, taken up to 1296. The half-point side
    // below would be a single pixel and is raised to 2.
    EXPECT_EQ(ArenaFloor::bitmapSize({1088, 688}), (ArenaFloor::PixelSize{2048, 1296}));
    EXPECT_EQ(ArenaFloor::bitmapSize({500, 300}), (ArenaFloor::PixelSize{1000, 600}));
    EXPECT_EQ(ArenaFloor::bitmapSize({1, 0.5}), (ArenaFloor::PixelSize{2, 2}));
    // The radius is 0.13 of the shorter side, held between 48 and 96: 369 gives 47.97 and is
    // raised, 739 gives 96.07 and is cut, and 688 gives 89.44 untouched.
    EXPECT_EQ(ArenaFloor::circleRadius({400, 369}), 48);
    EXPECT_EQ(ArenaFloor::circleRadius({1000, 739}), 96);
    EXPECT_NEAR(ArenaFloor::circleRadius({1088, 688}), 89.44, 1e-9);

    auto player = ArenaFloor::bracket({1088, 688}, true), opponent = ArenaFloor::bracket({1088, 688}, false);
    // Floor points start at the playfield's corner, 16 in from the world's, so the spawn point 167
    // is 151 here. The bracket runs from 78 to 224 in y, 73 to either side of it. The opponent's
    // corners are the same ones mirrored: 1088 − 181 = 907 and 688 − 224 = 464.
    EXPECT_EQ(player, (std::array<Point, 4>{Point{181, 78}, Point{73, 78}, Point{73, 224}, Point{181, 224}}));
    EXPECT_EQ(opponent,
              (std::array<Point, 4>{Point{907, 464}, Point{1015, 464}, Point{1015, 610}, Point{907, 610}}));

    Rect box = ArenaFloor::letteringBox({1088, 688});
    EXPECT_NEAR(box.midX(), 544, 1e-9);
    EXPECT_NEAR(box.midY(), 344, 1e-9);
    EXPECT_GT(box.width(), 200);
    Rect line = ArenaFloor::underline({1088, 688}, box.width());
    EXPECT_NEAR(line.width(), 0.75 * box.width(), 1e-9);
    EXPECT_NEAR(line.midX(), 544, 1e-9);
    // Floor y counts upwards, so 38 less than the middle puts the line below the lettering.
    EXPECT_EQ(line.minY(), 344 - 38);
    EXPECT_EQ(line.height(), 2);
}

TEST(ArenaFloor, CacheKeepsTheTwoNewestSizes)
{
    arena_test::UseTestDeck deck{arena_test::writeTestDeck()};
    const Size a{300, 200}, b{320, 200}, c{340, 200};
    // Other tests in the process may have baked already, so only the difference from this number
    // means anything.
    int bakes = ArenaFloor::bakeCount();
    auto first = ArenaFloor::floorTexture(a);
    ASSERT_TRUE(first);
    ArenaFloor::floorTexture(b);
    EXPECT_EQ(ArenaFloor::floorTexture(a), first) << "a repeat is a cache hit";
    EXPECT_EQ(ArenaFloor::bakeCount(), bakes + 2);
    ArenaFloor::floorTexture(c);
    // Asking for a again made it the more recently used of the two, so the third size pushes out
    // b, although b was baked later.
    EXPECT_EQ(ArenaFloor::cachedSizes(), (std::vector<Size>{a, c}));
    EXPECT_EQ(first->filteringMode(), platform::scene::FilteringMode::linear);
}

TEST(ArenaFloor, WithoutAReadableImageTheFloorIsPlainAndNothingIsCached)
{
    auto folder = arena_test::writeTestDeck().parent_path();
    auto truncated = folder / "truncated.jpg", corrupt = folder / "corrupt.jpg", huge = folder / "huge.png";
    {
        // The inner block closes the streams, so the files are complete on disk before the loop
        // reads them.
        std::ifstream in(arena_test::writeTestDeck(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        // The first three bytes are a JPEG signature, so this file can pass a check of its type
        // and fail only when it is decoded.
        std::ofstream(corrupt, std::ios::binary) << "\xFF\xD8\xFFnot a picture at all";
        // A PNG header that declares 9000 × 10 pixels: refused before decoding.
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    0x23, 0x28, 0, 0, 0, 10};
        std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    for (const auto& file : {folder / "missing.jpg", truncated, corrupt, huge}) {
        arena_test::UseTestDeck deck{file};
        EXPECT_FALSE(ArenaFloor::floorTexture({300, 200})) << file;
        // With no texture the sprite still has its name, place and stacking and shows a plain
        // colour. Passing true asks for the clear floor, hence the alpha of 0.38.
        auto sprite = ArenaFloor::makeSprite({16, 16, 300, 200}, true);
        EXPECT_EQ(sprite->name(), "arena-floor-material");
        EXPECT_FALSE(sprite->texture());
        EXPECT_EQ(sprite->color(), Field::floor);
        EXPECT_EQ(sprite->alpha(), 0.38);
        EXPECT_EQ(sprite->position(), (Point{16, 16}));
        EXPECT_EQ(sprite->anchorPoint(), (Point{0, 0}));
        EXPECT_EQ(sprite->zPosition(), 1);
        EXPECT_TRUE(ArenaFloor::cachedSizes().empty());
    }
    // The declared size can be read although no floor is baked from the file, as it needs only the
    // header.
    EXPECT_EQ(ArenaFloor::declaredImageSize(huge), (ArenaFloor::PixelSize{9000, 10}));

    // The next build with the image present bakes.
    arena_test::UseTestDeck deck{folder / "missing.jpg"};
    auto backdrop = ArenaBackdrop::make();
    backdrop->layout({400, 300});
    EXPECT_FALSE(backdrop->childNodeAs<SpriteNode>("arena-floor-material")->texture());
    ArenaFloor::setImageFileForTesting(arena_test::writeTestDeck());
    // The width changes by 1 on purpose. A layout of the size already built keeps its nodes, so
    // the floor would not be asked for again.
    backdrop->layout({401, 300});
    EXPECT_TRUE(backdrop->childNodeAs<SpriteNode>("arena-floor-material")->texture());
}

TEST(ArenaFloor, DeclaredSizesOfAnyAspectStretch)
{
    auto tall = arena_test::writeTestDeck(30, 90);
    EXPECT_EQ(ArenaFloor::declaredImageSize(tall), (ArenaFloor::PixelSize{30, 90}));
    arena_test::UseTestDeck deck{tall};
    auto texture = ArenaFloor::floorTexture({500, 300});
    ASSERT_TRUE(texture);
    // The bake follows the floor, 500 × 300 at two pixels a point, whatever the shape of the 30 ×
    // 90 image.
    EXPECT_EQ(texture->image().width(), 1000);
    EXPECT_EQ(texture->image().height(), 600);
}

TEST(ArenaFloor, MarkingsLandWhereTheyBelong)
{
    arena_test::UseTestDeck deck{arena_test::writeTestDeck()};
    const Size size{1088, 688};
    auto texture = ArenaFloor::floorTexture(size);
    ASSERT_TRUE(texture);
    const Bitmap& bake = texture->image();
    const double r = ArenaFloor::circleRadius(size);
    const Point c{544, 344};

    // The centre circle's ring (top, clear of the lettering and the arcs' gaps) is lighter than
    // the floor just inside it.
    EXPECT_GT(brightness(bake, size, {c.x - 2, c.y + r - 1, 4, 2}),
              brightness(bake, size, {c.x - 2, c.y + r - 12, 4, 4}) + 20);
    // The left arcs carry the player's colour, the right ones the opponent's.
    Color left = meanColor(bake, size, {c.x - r - 1.5, c.y - 10, 3, 20});
    Color right = meanColor(bake, size, {c.x + r - 1.5, c.y - 10, 3, 20});
    Color blue = Field::teamBlue(), red = Field::teamRed();
    // Red minus blue measures how far a colour leans to red. Comparing the two arcs, and not fixed
    // values, leaves room for the deck showing through.
    EXPECT_GT(right.red - right.blue, left.red - left.blue);
    // A product above 0 means that the right arc leans the same way as the opponent's colour.
    EXPECT_GT((red.red - red.blue) * (right.red - right.blue), 0);
    (void)blue;
    // The bottom bolt row sits at y 12: its head is lighter than the deck beside it.
    EXPECT_GT(brightness(bake, size, {size.width / 12 - 1, 11, 2, 2}),
              brightness(bake, size, {size.width / 12 + 20, 11, 2, 2}) + 20);
    // The same column 9 points higher is off the bolt head, so the light spot is shown to end
    // upwards as well as sideways.
    EXPECT_LT(brightness(bake, size, {size.width / 12 - 1, 20, 2, 2}),
              brightness(bake, size, {size.width / 12 - 1, 11, 2, 2}) - 20);
    // The lettering lightens a box centred on the middle.
    Rect box = ArenaFloor::letteringBox(size);
    // Taking the edges off the box leaves its middle, where the letters are densest. The gaps
    // between them still count, so the margin is 10 and not 20.
    double inside = brightness(bake, size, box.insetBy(box.width() * 0.1, box.height() * 0.25));
    // This strip ends 20 points left of the box, so the letters' edges do not reach into it.
    double beside = brightness(bake, size, {box.minX() - 60, box.minY(), 40, box.height()});
    EXPECT_GT(inside, beside + 10);
}
