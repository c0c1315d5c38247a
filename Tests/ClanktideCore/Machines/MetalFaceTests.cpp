/*
 * Pins the baked metal textures, the path helpers and the lit nodes built on them by exact
 * numbers. Textures are looked up by a key in one bounded cache that outlives each test, so
 * identical requests are expected to return the same object. Lit nodes share a heading uniform
 * with their shader, and updateLighting refreshes it from the node's own and inherited rotation.
 * The point scale is scoped state, read when a plate is made, so the plate keeps its measures
 * after the scope has ended.
 */
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Scene/Shader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::scene::Node;

namespace {

constexpr double pi = std::numbers::pi;

// Sums over the red bytes in memory order (top row first), the second weighted by position.
std::pair<std::uint64_t, std::uint32_t> redChecksums(const Bitmap& b)
{
    std::uint64_t sum = 0;
    std::uint32_t weighted = 0;
    for (int i = 0; i < b.height(); ++i)
        for (int j = 0; j < b.width(); ++j) {
            // Row 0 of the bitmap is the bottom one, so i = 0 has to read y = height − 1 to start
            // at the top.
            auto red = b.at(j, b.height() - 1 - i).r;
            sum += red;
            // The weight makes the sum notice pixels that changed places, which the plain sum
            // cannot. Unsigned 32-bit arithmetic wraps on a large bitmap instead of overflowing.
            weighted += std::uint32_t(red) * std::uint32_t(i * 131 + j * 7);
        }
    return {sum, weighted};
}

void expectRect(Rect got, Rect want)
{
    EXPECT_NEAR(got.minX(), want.minX(), 1e-9);
    EXPECT_NEAR(got.minY(), want.minY(), 1e-9);
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

double uniformValue(const platform::scene::Shader& shader, const char* name, int component = 0)
{
    // The uniform is dereferenced unchecked, so the name must exist in the shader and the
    // component must be in range.
    return shader.uniform(name)->components()[size_t(component)];
}

} // namespace

TEST(MetalFace, BrushedTexturesAreCachedByKeyAndTheStreakOnlyKeys)
{
    auto base = Color::rgb(0.4, 0.45, 0.5);
    auto a = MetalFace::linearTexture({30, 12}, base, Color::white(), MetalFace::BrushAxis::vertical);
    auto b = MetalFace::linearTexture({30, 12}, base, Color::white(), MetalFace::BrushAxis::vertical);
    auto streaked = MetalFace::linearTexture({30, 12}, base, Color::black(), MetalFace::BrushAxis::vertical);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, streaked);
    // The streak colour separates the two cache entries but does not reach the pixels, so the
    // images still compare equal.
    EXPECT_EQ(a->image(), streaked->image());
    // Fractions of a point are dropped from the key: 30.7 × 12.2 and 30 × 12 name the same
    // texture.
    EXPECT_EQ(MetalFace::textureKey({30.7, 12.2}, base, Color::white(), MetalFace::BrushAxis::horizontal),
              MetalFace::textureKey({30, 12}, base, Color::white(), MetalFace::BrushAxis::horizontal));
    EXPECT_EQ(MetalFace::textureKey({30, 12}, base, Color::white(), MetalFace::BrushAxis::vertical)
                  .rfind("lin-2-30-12-", 0),
              0u);
}

TEST(MetalFace, TextureCacheIsBoundedAndKeepsTheRecentlyUsed)
{
    const Color base = Color::rgb(0.3, 0.5, 0.7);
    auto kept = MetalFace::linearTexture({3, 3}, base, Color::white(), MetalFace::BrushAxis::vertical);
    // A weak pointer, because a shared one held by the test would keep the texture alive after the
    // cache dropped it.
    std::weak_ptr<const platform::scene::Texture> oldest;
    // The widths run from 4 upwards, so each round adds a new key. With the kept texture that
    // makes capacity + 41 entries, enough to push out the first of them whatever earlier tests
    // left in the cache.
    for (std::size_t i = 0; i < MetalFace::textureCacheCapacity + 40; ++i) {
        auto texture = MetalFace::linearTexture({4 + double(i), 3}, base, Color::white(),
                                                MetalFace::BrushAxis::vertical);
        if (i == 0) oldest = texture;
        // Used again on every round, so it never becomes the oldest.
        EXPECT_EQ(MetalFace::linearTexture({3, 3}, base, Color::white(), MetalFace::BrushAxis::vertical),
                  kept);
    }
    EXPECT_EQ(MetalFace::cachedTextureCount(), MetalFace::textureCacheCapacity);
    // Only the cache held the oldest of the others, and it let go.
    EXPECT_TRUE(oldest.expired());
}

TEST(MetalFace, BakesAtTwicePointSizeAndAtLeastTwoPoints)
{
    struct Case {
        double w, h;
        int pw, ph;
    } cases[] = {{1, 1, 4, 4}, {10.7, 3, 22, 6}, {0, 50, 4, 100}};
    // Two pixels per point, rounded up, with each side at least two points: 10.7 gives 22 pixels,
    // while 1 and 0 both give 4.
    for (auto c : cases) {
        auto t = MetalFace::linearTexture({c.w, c.h}, Color::grey(0.5), Color::white(),
                                          MetalFace::BrushAxis::horizontal);
        EXPECT_EQ(t->image().width(), c.pw) << c.w;
        EXPECT_EQ(t->image().height(), c.ph) << c.h;
    }
    // Sizes that cannot be baked give a small transparent texture.
    auto bad =
        MetalFace::linearTexture({NAN, 3}, Color::grey(0.5), Color::white(), MetalFace::BrushAxis::vertical);
    EXPECT_EQ(bad->image().width(), 2);
    EXPECT_EQ(bad->image().at(0, 0).a, 0);
}

TEST(MetalFace, GrainFollowsTheValueNoiseExactly)
{
    // Reference sums from an independent evaluation of the grain for a 60 × 100 pixel bitmap.
    auto base = Color::rgb8(100, 110, 120);
    auto vertical = MetalFace::linearTexture({30, 50}, base, Color::white(), MetalFace::BrushAxis::vertical);
    auto horizontal =
        MetalFace::linearTexture({30, 50}, base, Color::white(), MetalFace::BrushAxis::horizontal);
    EXPECT_EQ(redChecksums(vertical->image()),
              std::make_pair(std::uint64_t(599959), std::uint32_t(4019109391u)));
    EXPECT_EQ(redChecksums(horizontal->image()),
              std::make_pair(std::uint64_t(600883), std::uint32_t(4031749091u)));
    // A 1 × 1 point texture: seed 53336 gives the top-left corner +1.
    auto small = MetalFace::linearTexture({1, 1}, Color::rgb8(128, 128, 128), Color::white(),
                                          MetalFace::BrushAxis::vertical);
    // One point is raised to two, so the bitmap is 4 × 4 and its top-left pixel is (0, 3). Grey
    // 128 plus the grain's 1 gives 129 in each colour channel.
    EXPECT_EQ(small->image().at(0, 3), (platform::graphics::Pixel{129, 129, 129, 255}));
}

TEST(MetalFace, InsetScalesAboutTheCentreWithAFloor)
{
    Path plate = Path::rect({0, 0, 10, 4});
    // (10 − 4.8) / 10 = 0.52 across; (4 − 4.8) / 4 raised to 0.2 up.
    expectRect(MetalFace::insetPath(plate, plate.boundingBox(), 2.4).boundingBox(), {2.4, 1.6, 5.2, 0.8});
    // Below one point the inset is taken off the factor directly.
    Path thin = Path::rect({0, 0, 0.8, 10});
    // Across, 0.8 − 2 × 0.1 = 0.6 leaves a width of 0.48 about the centre 0.4, so it starts at
    // 0.16. Upwards the usual rule holds: (10 − 0.2) / 10 = 0.98 leaves 9.8.
    expectRect(MetalFace::insetPath(thin, thin.boundingBox(), 0.1).boundingBox(), {0.16, 0.1, 0.48, 9.8});
    // A box with a NaN side gives no usable factor, and the path comes back unchanged.
    EXPECT_EQ(MetalFace::insetPath(plate, {0, 0, NAN, 4}, 1), plate);
}

TEST(MetalFace, ShadowSpriteLiesUnderItsPath)
{
    Path path = Path::rect({5, 5, 20, 10});
    auto shadow = MetalFace::shadowSprite(path, 0.5, 2);
    // The blur of 2 adds a margin of 6 points on each side: 20 + 12 = 32 across and 10 + 12 = 22
    // up.
    EXPECT_DOUBLE_EQ(shadow->size().width, 32);
    EXPECT_DOUBLE_EQ(shadow->size().height, 22);
    // The position stays at the origin although the frame starts at −1, so the sprite can be added
    // beside a node drawing the path without being moved.
    EXPECT_EQ(shadow->position(), (Point{0, 0}));
    expectRect(shadow->frame(), {-1, -1, 32, 22});
    const Bitmap& pixels = shadow->texture()->image();
    ASSERT_EQ(pixels.width(), 64);
    ASSERT_EQ(pixels.height(), 44);
    EXPECT_NEAR(pixels.at(32, 22).a, 128, 3); // the middle keeps the shadow's alpha
    EXPECT_LT(pixels.at(0, 0).a, 3);          // the margin fades out
    EXPECT_GT(pixels.at(12, 22).a, 10);       // the blur reaches past the edge at x = 6 points
}

TEST(MetalLighting, ShaderCarriesItsFourUniformsInOrder)
{
    auto relief = MetalLighting::shader({12, 8}, 0.3, MetalProfile::cylinder);
    const auto& u = relief.shader->uniforms();
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[0]->name(), "u_heading");
    EXPECT_EQ(u[1]->name(), "u_partSize");
    EXPECT_EQ(u[2]->name(), "u_depth");
    EXPECT_EQ(u[3]->name(), "u_profile");
    // Both are the same object, so a heading set through the relief reaches the shader without a
    // lookup by name.
    EXPECT_EQ(relief.heading, u[0]);
    EXPECT_EQ(uniformValue(*relief.shader, "u_partSize", 1), 8);
    // The requested depth of 0.3 is raised to a floor of 0.5.
    EXPECT_EQ(uniformValue(*relief.shader, "u_depth"), 0.5);
    EXPECT_EQ(uniformValue(*relief.shader, "u_profile"), 1);
    EXPECT_NE(MetalLighting::shader({12, 8}, 1, MetalProfile::plate).shader, relief.shader);
}

TEST(WorldLitPlate, KeepsTheBrightRimTowardsTheUpperLeftOfTheScreen)
{
    auto plate = MetalFace::litPlate(Path::rect({-10, -4, 20, 8}), Color::grey(0.5), Color::white(),
                                     MetalFace::BrushAxis::horizontal);
    double r = plate->rim();
    EXPECT_DOUBLE_EQ(r, 1.6);
    auto parent = Node::make();
    parent->addChild(plate);
    // Own and inherited turns alike.
    for (auto [own, inherited] : {std::pair{0.0, 0.0}, {pi / 2, 0.0}, {0.0, pi / 2}, {0.7, pi}}) {
        plate->setZRotation(own);
        parent->setZRotation(inherited);
        plate->updateLighting();
        // The heading is the plain sum of both turns and is not wrapped into one revolution.
        EXPECT_DOUBLE_EQ(plate->lightHeading(), own + inherited);
        EXPECT_DOUBLE_EQ(plate->headingUniform()->floatValue(), own + inherited);
        // Subtracting the converted origin leaves only the rim's offset, free of the plate's own
        // place in its parent.
        Point origin = parent->convertPoint({0, 0}, *plate);
        Point lit = parent->convertPoint(plate->lit()->position(), *plate);
        Point dark = parent->convertPoint(plate->dark()->position(), *plate);
        // In the parent's frame, turned back to the screen by the parent's own rotation.
        auto screen = [&](Point p) {
            double c = std::cos(inherited), s = std::sin(inherited);
            double x = p.x - origin.x, y = p.y - origin.y;
            return Point{x * c - y * s, x * s + y * c};
        };
        // With a rim of 1.6 the bright copy sits at (−1.92, 1.92) and the dark one at (2.56,
        // −2.56) on the screen for each pair of turns. An offset fixed in the plate's own frame
        // would turn with the plate and pass only the first pair.
        EXPECT_NEAR(screen(lit).x, -1.2 * r, 1e-9) << own << " " << inherited;
        EXPECT_NEAR(screen(lit).y, 1.2 * r, 1e-9);
        EXPECT_NEAR(screen(dark).x, 1.6 * r, 1e-9);
        EXPECT_NEAR(screen(dark).y, -1.6 * r, 1e-9);
    }
}

TEST(WorldLitPlate, LitPlateFollowsThePointScale)
{
    std::shared_ptr<WorldLitPlate> plate;
    {
        MetalFace::PointScale scale(1.5);
        {
            // The nested scale ends before the plate is made, so 1.5 must be in force again and
            // not 3 or 1.
            MetalFace::PointScale inner(3);
        }
        plate = MetalFace::litPlate(Path::rect({0, 0, 40, 20}), Color::grey(0.5), Color::white(),
                                    MetalFace::BrushAxis::horizontal);
    }
    EXPECT_EQ(MetalFace::pointScale(), 1);
    // The rim grows with the scale, 1.6 × 1.5 = 2.4, while the part size below stays at the path's
    // own 40 points.
    EXPECT_DOUBLE_EQ(plate->rim(), 2.4);
    EXPECT_EQ(uniformValue(*plate->surfaceShader(), "u_partSize"), 40);
    EXPECT_DOUBLE_EQ(uniformValue(*plate->surfaceShader(), "u_depth"), 2.4);
    EXPECT_DOUBLE_EQ(plate->lit()->fillColor().alpha, 0.48);
    EXPECT_DOUBLE_EQ(plate->dark()->fillColor().alpha, 0.65);
    EXPECT_DOUBLE_EQ(plate->dark()->zPosition(), 1);
}

TEST(WorldLitBlade, KeepsItsPartSizeWithItsPath)
{
    WorldLitBlade blade(Path::rect({0, 0, 10, 4}), 2);
    EXPECT_EQ(uniformValue(*blade.fillShader(), "u_depth"), 0.9);
    EXPECT_EQ(blade.lineWidth(), 0.5);
    EXPECT_EQ(blade.fillColor(), Color::rgb(0.39, 0.42, 0.45));
    EXPECT_EQ(blade.strokeColor(), Color::grey(0.14, 0.8));
    // A circle of radius 9 has an 18 × 18 box. The shader must be given the new size, or it would
    // shade the circle with the old 10 × 4 extent.
    blade.setPath(Path::circle({0, 0}, 9));
    EXPECT_EQ(uniformValue(*blade.fillShader(), "u_partSize", 0), 18);
    EXPECT_EQ(uniformValue(*blade.fillShader(), "u_partSize", 1), 18);
}

TEST(WorldLitCap, IsADomeOfItsDiameter)
{
    auto texture =
        MetalFace::linearTexture({8, 8}, Color::grey(0.6), Color::white(), MetalFace::BrushAxis::vertical);
    WorldLitCap cap(texture, 8, 1.2);
    EXPECT_EQ(cap.size().width, 8);
    EXPECT_EQ(cap.color(), Color::white());
    EXPECT_EQ(uniformValue(*cap.shader(), "u_profile"), 2);
    // The cap hands out the shader's own uniform and not a copy, so turning the light needs no
    // further step.
    EXPECT_EQ(cap.headingUniform(), cap.shader()->uniform("u_heading"));
}

TEST(MetalFace, LightingNodesComeRootFirstThenDepthFirst)
{
    auto texture =
        MetalFace::linearTexture({8, 8}, Color::grey(0.6), Color::white(), MetalFace::BrushAxis::vertical);
    auto root = MetalFace::litPlate(Path::rect({0, 0, 8, 8}), Color::grey(0.5), Color::white(),
                                    MetalFace::BrushAxis::vertical);
    // A plain node is left out of the result but is still searched. The blade inside it therefore
    // comes before the last cap, which a level-by-level walk would list first.
    auto group = Node::make();
    auto cap = std::make_shared<WorldLitCap>(texture, 8, 1);
    auto blade = std::make_shared<WorldLitBlade>(Path::rect({0, 0, 4, 4}), 1);
    auto last = std::make_shared<WorldLitCap>(texture, 4, 1);
    group->addChild(blade);
    root->addChild(cap);
    root->addChild(group);
    root->addChild(last);
    auto found = MetalFace::lightingNodes(*root);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], root);
    EXPECT_EQ(found[1], cap);
    EXPECT_EQ(found[2], blade);
    EXPECT_EQ(found[3], last);
}
