#include "Platform/Gpu/GpuError.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render3D/Renderer3D.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>

// The 3-D pass on small fixtures: a box standing on a plate under the rigs' camera and lights.

using namespace platform::render;
using platform::graphics::Bitmap;

namespace {

std::shared_ptr<const Mesh3D> box(glm::vec3 lo, glm::vec3 hi)
{
    std::vector<Vertex3D> vertices;
    std::vector<std::uint32_t> indices;
    auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        auto first = std::uint32_t(vertices.size());
        for (glm::vec3 p : {a, b, c, d})
            vertices.push_back({p, n});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    face({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
    face({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
    face({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
    face({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
    face({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
    const auto count = std::uint32_t(indices.size());
    return std::make_shared<Mesh3D>(vertices, indices, std::vector<Primitive3D>{{0, count, 0}});
}

struct Fixture {
    Scene3D scene;
    Node3DPtr plate = Node3D::make("plate");
    Node3DPtr block = Node3D::make("block");
    MaterialPtr paint = std::make_shared<Material3D>();

    Fixture()
    {
        plate->mesh = box({-60, -2, -60}, {60, 0, 60});
        plate->materials = {paint};
        // A tall block on the plate's upper half, so its shadow falls on the plate.
        block->mesh = box({-10, 0, -30}, {10, 40, -10});
        block->materials = {std::make_shared<Material3D>()};
        scene.root->addChild(plate);
        scene.root->addChild(block);
        scene.camera = {{0, 170, 120}, {0, 0, 0}, {0, 1, 0}, 78, 1, 500};
        scene.key = {{-70, 130, 100}, 0.84f, true, 512, 90, 10, 340, 0.52f};
        scene.fill = {{55, 55, -85}, 0.52f, false, 512, 90, 10, 340, 0};
        scene.ambient = 0.22f;
    }
};

double luminance(platform::graphics::Pixel p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255; }

int partial(const Bitmap& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.at(x, y).a > 0 && image.at(x, y).a < 255;
    return n;
}

} // namespace

TEST(Renderer3D, RendersTheRightWayUpOnATransparentGround)
{
    Fixture f;
    f.scene.root->children()[0]->hidden = true; // the block alone
    const Bitmap image = Renderer3D::shared().render(f.scene, {96, 1, 0});
    EXPECT_EQ(image.at(0, 0).a, 0);
    EXPECT_EQ(image.at(95, 95).a, 0);
    // The block stands behind the origin (−z), which the camera shows above the centre; rows go up.
    int top = -1, bottom = 96;
    for (int y = 0; y < 96; ++y)
        if (image.at(48, y).a == 255) top = std::max(top, y), bottom = std::min(bottom, y);
    EXPECT_GT(bottom, 48);
    EXPECT_GT(top, bottom);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const auto p = image.at(x, y);
            EXPECT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a) << "premultiplied";
        }
}

TEST(Renderer3D, MultisamplingSmoothsEdges)
{
    Fixture f;
    f.plate->hidden = true;
    EXPECT_EQ(partial(Renderer3D::shared().render(f.scene, {96, 1, 0})), 0);
    for (Smoothing3D smoothing : {Smoothing3D::supersample, Smoothing3D::multisample})
        for (int samples : {2, 4}) {
            EXPECT_GT(partial(Renderer3D::shared().render(f.scene, {96, samples, 0, smoothing})), 10)
                << samples;
            EXPECT_GE(Renderer3D::shared().lastStats().samples, samples);
        }
}

TEST(Renderer3D, HiddenNodesVanishAndMultiplyTints)
{
    Fixture f;
    const Bitmap both = Renderer3D::shared().render(f.scene, {96, 1, 0});
    f.block->hidden = true;
    const Bitmap plateOnly = Renderer3D::shared().render(f.scene, {96, 1, 0});
    int changed = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            changed += !(both.at(x, y) == plateOnly.at(x, y));
    EXPECT_GT(changed, 20);
    f.paint->multiply = {1, 0, 0};
    const Bitmap red = Renderer3D::shared().render(f.scene, {96, 1, 0});
    const auto p = red.at(48, 20);
    EXPECT_GT(p.r, 40);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    // A material changed in place is lit as it now is, ambient and environment light included.
    f.paint->multiply = {1, 1, 1};
    f.paint->baseColor = {0, 0, 1};
    const auto blue = Renderer3D::shared().render(f.scene, {96, 1, 0}).at(48, 20);
    EXPECT_GT(blue.b, blue.r + 40);
}

TEST(Renderer3D, TheBlocksShadowDarkensThePlateOnlyWithShadows)
{
    Fixture f;
    const Bitmap lit = Renderer3D::shared().render(f.scene, {128, 1, 0});
    const Bitmap shadowed = Renderer3D::shared().render(f.scene, {128, 1, 1024});
    int darker = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            darker += luminance(shadowed.at(x, y)) + 0.05 < luminance(lit.at(x, y));
    EXPECT_GT(darker, 50);
}

TEST(Renderer3D, AMirroredNodeLooksLikeItsOriginal)
{
    // The block is symmetric about x = 0, so mirroring it in x must change nothing: its faces keep
    // their sides and their normals, with shadows too.
    Fixture f;
    const Bitmap plain = Renderer3D::shared().render(f.scene, {96, 1, 512});
    f.block->scale = {-1, 1, 1};
    const Bitmap mirrored = Renderer3D::shared().render(f.scene, {96, 1, 512});
    int differing = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            differing += std::abs(luminance(plain.at(x, y)) - luminance(mirrored.at(x, y))) > 0.02;
    EXPECT_LT(differing, 5);
}

TEST(Renderer3D, ClonesAddNoMeshBuffers)
{
    Fixture f;
    Renderer3D::shared().render(f.scene, {64, 1, 0});
    const std::size_t buffers = Renderer3D::shared().meshBufferCount();
    for (int i = 0; i < 3; ++i)
        f.scene.root->addChild(f.block->clone());
    Renderer3D::shared().render(f.scene, {64, 1, 0});
    EXPECT_EQ(Renderer3D::shared().meshBufferCount(), buffers);
}

TEST(RenderOutput3D, KeepsOneTextureWhoseImageEachRenderOverwrites)
{
    Fixture f;
    RenderOutput3D output;
    const auto texture = output.texture();
    EXPECT_TRUE(texture->image().isEmpty());
    EXPECT_THROW(Renderer3D::shared().readBack(output), platform::gpu::GpuError) << "nothing rendered yet";

    Renderer3D::shared().render(f.scene, {96, 4, 0}, output);
    // Supersampled: the image stays at its drawn size for the sprite to filter; read back, it is
    // filtered to the asked size.
    EXPECT_EQ(texture->size(), platform::geometry::Size(192, 192));
    const Bitmap grey = Renderer3D::shared().readBack(output);
    EXPECT_EQ(grey.width(), 96);
    EXPECT_EQ(grey, Renderer3D::shared().render(f.scene, {96, 4, 0}))
        << "the same pixels as the read-back pass";

    f.paint->multiply = {1, 0, 0};
    Renderer3D::shared().render(f.scene, {96, 4, 0}, output);
    EXPECT_EQ(output.texture(), texture);
    const Bitmap red = Renderer3D::shared().readBack(output);
    EXPECT_NE(red, grey);
    EXPECT_EQ(red.at(48, 20).g, 0);

    // A large supersampled image is filtered down in the pass, as its sprite would pay more to.
    Renderer3D::shared().render(f.scene, {400, 4, 0}, output);
    EXPECT_EQ(texture->size(), platform::geometry::Size(400, 400));
    EXPECT_EQ(Renderer3D::shared().readBack(output).width(), 400);

    // A new size remakes the image under the same texture.
    Renderer3D::shared().render(f.scene, {128, 1, 0}, output);
    EXPECT_EQ(output.texture(), texture);
    EXPECT_EQ(texture->size(), platform::geometry::Size(128, 128));
    EXPECT_EQ(Renderer3D::shared().readBack(output).width(), 128);
    EXPECT_FALSE(output.isLost());
}

TEST(RenderOutput3D, TheTwoDRendererShowsTheImageAsRenderedWithoutACopy)
{
    using namespace platform::scene;
    Fixture f;
    RenderOutput3D output;
    platform::render::Renderer renderer;
    auto scene = Scene::make({96, 96});
    scene->setBackgroundColor(platform::graphics::Color::clear());
    auto sprite = SpriteNode::make(output.texture());
    sprite->setSize({96, 96});
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);

    // Supersampled, the sprite's filtering averages the larger image as the read-back does (the
    // block alone, so there are edges to smooth).
    f.plate->hidden = true;
    Renderer3D::shared().render(f.scene, {96, 4, 0}, output);
    f.plate->hidden = false;
    const Bitmap smoothed = Renderer3D::shared().readBack(output);
    const Bitmap shownSmoothed = renderer.snapshot(*scene, 96, 96);
    int partials = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const auto a = shownSmoothed.at(x, y), b = smoothed.at(x, y);
            ASSERT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a),
                      4)
                << x << ", " << y;
            partials += b.a > 0 && b.a < 255;
        }
    EXPECT_GT(partials, 10) << "edges smoothed";

    Renderer3D::shared().render(f.scene, {96, 1, 0}, output);
    const Bitmap rendered = Renderer3D::shared().readBack(output);
    // A snapshot and a texture baked from the node both sample the render: same pixels, rows
    // bottom first in all three, so the block stays above the plate's centre.
    const Bitmap shown = renderer.snapshot(*scene, 96, 96);
    const auto baked = renderer.textureFromNode(*sprite);
    ASSERT_NE(baked, nullptr);
    ASSERT_EQ(baked->image().width(), 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            ASSERT_EQ(shown.at(x, y), rendered.at(x, y)) << x << ", " << y;
            ASSERT_EQ(baked->image().at(x, y), rendered.at(x, y)) << x << ", " << y;
        }

    // Once the output is gone its texture draws nothing, whatever GL does with the old name.
    output = RenderOutput3D();
    const Bitmap after = renderer.snapshot(*scene, 96, 96);
    for (int y = 0; y < 96; y += 5)
        for (int x = 0; x < 96; x += 5)
            ASSERT_EQ(after.at(x, y).a, 0) << x << ", " << y;
}
