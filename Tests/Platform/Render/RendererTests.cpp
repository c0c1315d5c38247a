/*
 * Draws small scenes through the renderer and compares chosen pixels with colours worked out by
 * hand. Most tests build a tree on an opaque black scene, take a snapshot and sample well inside
 * an area, where edge smoothing does not reach. Others render into a target they keep, so they can
 * count work or change something between frames. Expected pixels are premultiplied 8-bit values,
 * and row 0 is the bottom one. Each test gets its own renderer from the fixture and reuses it for
 * all its frames.
 */
#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Gpu/RenderTarget.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/CameraNode.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::scene;
using geometry::Path;
using geometry::Point;
using geometry::Rect;
using geometry::Size;
using graphics::Bitmap;
using graphics::Color;
using graphics::Pixel;
using render::Renderer;

namespace {

// A scene whose points are the target's pixels, origin bottom-left, on opaque black.
std::shared_ptr<Scene> blackScene(double w, double h)
{
    auto scene = Scene::make({w, h});
    scene->setBackgroundColor(Color::black());
    return scene;
}

// Anchoring at (0, 0) makes the position the sprite's lower-left corner, so r is exactly the area
// covered in the parent's points.
std::shared_ptr<SpriteNode> block(Color color, Rect r)
{
    auto sprite = SpriteNode::make(color, r.size);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(r.origin);
    return sprite;
}

// The stroke is cleared so that the fill alone decides what is covered; a test that wants an
// outline sets it afterwards.
std::shared_ptr<ShapeNode> filledShape(Path path, Color fill)
{
    auto shape = ShapeNode::make(std::move(path));
    shape->setFillColor(fill);
    shape->setStrokeColor(Color::clear());
    return shape;
}

::testing::AssertionResult near(Pixel got, Pixel want, int tolerance = 2)
{
    // The tolerance applies to each channel by itself: a pixel that is 2 off in all four still
    // passes at the default.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a)
               << ") want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ", "
               << int(want.a) << ")";
    return ::testing::AssertionSuccess();
}

class RendererTest : public ::testing::Test {
protected:
    Renderer renderer;
};

} // namespace

TEST_F(RendererTest, DrawsYUpAndReadsBackBottomRowFirst)
{
    auto scene = blackScene(20, 10);
    scene->addChild(block(Color::rgb(1, 0, 0), {0, 0, 10, 5}));
    Bitmap image = renderer.snapshot(*scene, 20, 10);
    // The block fills the lower-left quarter. The sample above it catches a vertical flip and the
    // one to its right a horizontal flip.
    EXPECT_TRUE(near(image.at(2, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(image.at(2, 8), {0, 0, 0, 255}));
    EXPECT_TRUE(near(image.at(17, 1), {0, 0, 0, 255}));
}

TEST_F(RendererTest, BackingScaleMultipliesPixelsNotPoints)
{
    auto scene = blackScene(20, 10);
    scene->addChild(block(Color::rgb(0, 1, 0), {0, 0, 10, 5}));
    // 40 x 20 pixels at scale 2 are still 20 x 10 points, so the 10 x 5 block covers pixels 0…19
    // by 0…9. Pixel (18, 8) is inside it only if the scale was applied, and (22, 12) is outside.
    Bitmap image = renderer.snapshot(*scene, 40, 20, 2);
    EXPECT_TRUE(near(image.at(18, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(near(image.at(22, 12), {0, 0, 0, 255}));
}

TEST_F(RendererTest, OrdersByGlobalZThenTreeOrder)
{
    auto scene = blackScene(30, 10);
    // Ties: the later sibling wins. Higher z wins whatever the order, also through a parent.
    scene->addChild(block(Color::rgb(1, 0, 0), {0, 0, 10, 10}));
    scene->addChild(block(Color::rgb(0, 1, 0), {0, 0, 10, 10}));
    // The blue block keeps its own z and gets its height from this parent. It must beat the white
    // block, which has z 1 and comes later in the tree, so the parent's 2 has to count for the
    // child.
    auto raised = Node::make();
    raised->setZPosition(2);
    scene->addChild(raised);
    raised->addChild(block(Color::rgb(0, 0, 1), {10, 0, 10, 10}));
    auto low = block(Color::rgb(1, 1, 1), {10, 0, 20, 10});
    low->setZPosition(1);
    scene->addChild(low);
    Bitmap image = renderer.snapshot(*scene, 30, 10);
    EXPECT_TRUE(near(image.at(5, 5), {0, 255, 0, 255}));
    EXPECT_TRUE(near(image.at(15, 5), {0, 0, 255, 255}));
    // Past x 20 there is no blue, which shows that the white block was drawn and merely covered
    // further left.
    EXPECT_TRUE(near(image.at(25, 5), {255, 255, 255, 255}));
}

TEST_F(RendererTest, InheritedAlphaGivesPremultipliedPixels)
{
    auto root = Node::make();
    auto group = Node::make();
    group->setAlpha(0.5);
    root->addChild(group);
    group->addChild(block(Color::rgb(1, 0.5, 0), {0, 0, 4, 4}));
    gpu::RenderTarget target(4, 4);
    // A bare node is rendered with an identity transform and no scene background, so the pixel
    // keeps the block's own alpha: (1, 0.5, 0) at 0.5 becomes 127.5, 63.75, 0 and 127.5.
    renderer.render(*root, geometry::AffineTransform::identity(), target);
    EXPECT_TRUE(near(target.readBack().at(1, 1), {128, 64, 0, 128}));
}

TEST_F(RendererTest, BlendModesCombineWithWhatIsBelow)
{
    struct Case {
        BlendMode mode;
        Pixel want;
    } cases[] = {
        {BlendMode::alpha, {153, 102, 51, 255}},  // 0.5·(1, .6, .2) + 0.5·(.2, .2, .2)
        {BlendMode::add, {178, 127, 76, 255}},    // (.2, .2, .2) + 0.5·(1, .6, .2)
        {BlendMode::subtract, {0, 0, 26, 255}},   // (.2, .2, .2) − 0.5·(1, .6, .2), clamped
        {BlendMode::multiply, {51, 41, 31, 255}}, // dst·src + dst·(1 − srcA)
        {BlendMode::screen, {153, 112, 71, 255}}, // src + dst·(1 − src)
        {BlendMode::replace, {128, 77, 26, 128}}, // the source itself
    };
    for (const auto& c : cases) {
        auto scene = blackScene(4, 4);
        scene->addChild(block(Color::grey(0.2), {0, 0, 4, 4}));
        // Premultiplied, this colour is (0.5, 0.3, 0.1, 0.5), which is the src of the formulas
        // above. Green under multiply is then 0.2 · 0.3 + 0.2 · 0.5 = 0.16, or 41, and under
        // screen 0.3 + 0.2 · 0.7 = 0.44, or 112.
        auto top = block(Color::rgb(1, 0.6, 0.2, 0.5), {0, 0, 4, 4});
        top->setBlendMode(c.mode);
        scene->addChild(top);
        // The ground is opaque, so alpha stays 255 in each mode but replace, which overwrites it
        // with the source's 128.
        EXPECT_TRUE(near(renderer.snapshot(*scene, 4, 4).at(2, 2), c.want, 3)) << int(c.mode);
    }
}

TEST_F(RendererTest, ColourBlendFactorTintsTheTexture)
{
    Bitmap white(2, 2);
    for (int i = 0; i < 4; ++i)
        white.data()[i] = {255, 255, 255, 255};
    auto sprite = SpriteNode::make(Texture::fromBitmap(white));
    sprite->setSize({4, 4});
    sprite->setAnchorPoint({0, 0});
    sprite->setColor(Color::rgb(1, 0, 0));
    // Half way between the untinted white and full red: red stays 1, while green and blue become
    // 0.5 · 1 + 0.5 · 0 = 0.5, or 128.
    sprite->setColorBlendFactor(0.5);
    auto scene = blackScene(4, 4);
    scene->addChild(sprite);
    EXPECT_TRUE(near(renderer.snapshot(*scene, 4, 4).at(2, 2), {255, 128, 128, 255}));
}

TEST_F(RendererTest, RasterisingAShapeMidBatchLeavesEarlierQuadsTextured)
{
    Bitmap blue(2, 2);
    for (int i = 0; i < 4; ++i)
        blue.data()[i] = {0, 0, 255, 255};
    auto scene = blackScene(30, 10);
    scene->addChild(block(Color::rgb(0, 1, 0), {20, 0, 10, 10}));
    auto sprite = SpriteNode::make(Texture::fromBitmap(blue));
    sprite->setSize({10, 10});
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    // This shape has no raster yet when its turn comes, so its coverage is made while the sprite's
    // quad may still be waiting in the batch. If that work left another texture bound for the
    // waiting quad, pixel (5, 5) would lose its blue.
    scene->addChild(filledShape(Path::rect({10, 0, 10, 10}), Color::rgb(1, 0, 0)));
    Bitmap image = renderer.snapshot(*scene, 30, 10);
    EXPECT_TRUE(near(image.at(5, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(near(image.at(15, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(near(image.at(25, 5), {0, 255, 0, 255}));
}

TEST_F(RendererTest, CropMasksClipAndNest)
{
    auto scene = blackScene(20, 20);
    auto outer = CropNode::make();
    outer->setMaskNode(filledShape(Path::rect({0, 0, 10, 20}), Color::white())); // left half
    auto inner = CropNode::make();
    inner->setMaskNode(filledShape(Path::rect({0, 0, 20, 10}), Color::white())); // bottom half
    scene->addChild(outer);
    // The red block spans the whole scene, so only the outer mask can stop it at x 10.
    outer->addChild(block(Color::rgb(1, 0, 0), {0, 0, 20, 20}));
    outer->addChild(inner);
    // Blue also spans the scene, and must end up in the overlap of both masks, x 0…9 by y 0…9.
    inner->addChild(block(Color::rgb(0, 0, 1), {0, 0, 20, 20}));
    // After the nested crop, the outer one still clips.
    outer->addChild(block(Color::rgb(0, 1, 0), {0, 15, 20, 5}));
    // After both, nothing does.
    scene->addChild(block(Color::rgb(1, 1, 0), {18, 0, 2, 20}));
    Bitmap image = renderer.snapshot(*scene, 20, 20);
    // The yellow strip lies outside the outer mask. It is sampled at a height inside the inner
    // mask and at one above it, so clipping left over from either crop would erase at least one of
    // the two.
    EXPECT_TRUE(near(image.at(19, 2), {255, 255, 0, 255}));
    EXPECT_TRUE(near(image.at(19, 17), {255, 255, 0, 255}));
    EXPECT_TRUE(near(image.at(5, 5), {0, 0, 255, 255}));  // inside both
    EXPECT_TRUE(near(image.at(5, 12), {255, 0, 0, 255})); // outer only
    EXPECT_TRUE(near(image.at(5, 17), {0, 255, 0, 255})); // outer, after the inner crop
    EXPECT_TRUE(near(image.at(15, 5), {0, 0, 0, 255}));   // inner mask but outside the outer
    EXPECT_TRUE(near(image.at(15, 17), {0, 0, 0, 255}));
}

TEST_F(RendererTest, MaskAlphaBelowTheThresholdIsOutside)
{
    // The two values sit on either side of 0.05. The mask is a yes-or-no test and does not scale
    // the content: at 0.06 the white block shows at full strength, not at 6 percent.
    for (double alpha : {0.04, 0.06}) {
        auto scene = blackScene(4, 4);
        auto crop = CropNode::make();
        crop->setMaskNode(block(Color::rgb(1, 1, 1, alpha), {0, 0, 4, 4}));
        crop->addChild(block(Color::white(), {0, 0, 4, 4}));
        scene->addChild(crop);
        Pixel want = alpha < 0.05 ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 255, 255};
        EXPECT_TRUE(near(renderer.snapshot(*scene, 4, 4).at(2, 2), want)) << alpha;
    }
}

TEST_F(RendererTest, ShapeFillShaderCoordinateSpansThePathBoundsYUp)
{
    auto scene = blackScene(40, 20);
    // The rectangle is off the origin and not square, so coordinates taken from the whole scene,
    // or with the axes swapped, would give other colours. For the first sample, (10.5 − 10) / 20 =
    // 0.025 gives red 6, and (5.5 − 5) / 10 = 0.05 gives green 13.
    auto shape = filledShape(Path::rect({10, 5, 20, 10}), Color::white());
    shape->setFillShader(Shader::make("void main() { gl_FragColor = vec4(v_tex_coord, 0.0, 1.0); }"));
    scene->addChild(shape);
    Bitmap image = renderer.snapshot(*scene, 40, 20);
    // Pixel centres: (10.5, 5.5) is near (0, 0); (29.5, 14.5) near (1, 1); (25.5, 7.5) at (.775, .25).
    EXPECT_TRUE(near(image.at(10, 5), {6, 13, 0, 255}, 4));
    EXPECT_TRUE(near(image.at(29, 14), {249, 242, 0, 255}, 4));
    EXPECT_TRUE(near(image.at(25, 7), {198, 64, 0, 255}, 4));
    // Left of the path the ground stays black, since the shader colours only what the shape
    // covers.
    EXPECT_TRUE(near(image.at(5, 10), {0, 0, 0, 255}));
}

TEST_F(RendererTest, ShapesAreAntialiasedAndStroked)
{
    auto scene = blackScene(20, 20);
    auto shape = filledShape(Path::circle({10, 10}, 6), Color::rgb(1, 0, 0));
    shape->setStrokeColor(Color::rgb(0, 1, 0));
    // Centred on radius 6, a width of 2 covers distances 5 to 7 from the centre. Pixel (16, 10)
    // has its middle 6.5 out but its far corner just beyond 7, so a little black may mix into the
    // green there.
    shape->setLineWidth(2);
    scene->addChild(shape);
    Bitmap image = renderer.snapshot(*scene, 20, 20);
    EXPECT_TRUE(near(image.at(10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(image.at(16, 10), {0, 255, 0, 255}, 40)); // on the stroke
    // Along a diagonal edge some pixel is partly covered.
    bool partial = false;
    // Green is 0 in both the fill and the ground and 255 in the stroke, so a value in between
    // marks a pixel the stroke covers only in part.
    for (int x = 10; x < 20; ++x)
        partial |= image.at(x, x).g > 20 && image.at(x, x).g < 230;
    EXPECT_TRUE(partial);
}

TEST_F(RendererTest, AFailingShaderIsReportedOnceAndTheNodeDrawsWithout)
{
    int reports = 0;
    // The handler must be set before the first snapshot, as that is when the bad source is first
    // met.
    renderer.shaders().setFailureHandler([&](const render::ShaderFailure&) { ++reports; });
    auto scene = blackScene(4, 4);
    auto sprite = block(Color::rgb(0, 0, 1), {0, 0, 4, 4});
    sprite->setShader(Shader::make("void main() { gl_FragColor = nonsense; }"));
    scene->addChild(sprite);
    EXPECT_TRUE(near(renderer.snapshot(*scene, 4, 4).at(1, 1), {0, 0, 255, 255}));
    // A second frame meets the same source again: the sprite still draws in its plain blue, and
    // the count must stay at 1.
    EXPECT_TRUE(near(renderer.snapshot(*scene, 4, 4).at(1, 1), {0, 0, 255, 255}));
    EXPECT_EQ(reports, 1);
}

TEST_F(RendererTest, ShaderUniformsArePerNodeAndFollowChanges)
{
    auto scene = blackScene(8, 4);
    std::string source =
        "uniform float u_level; void main() { gl_FragColor = vec4(u_level, 0.0, 0.0, 1.0); }";
    auto left = block(Color::white(), {0, 0, 4, 4});
    auto right = block(Color::white(), {4, 0, 4, 4});
    auto level = Uniform::makeFloat("u_level", 0.25);
    left->setShader(Shader::make(source, {level}));
    // Both shaders have the same source, so one compiled program may serve both sprites. The level
    // then has to be set separately for each quad, or one sprite would show the other's red.
    right->setShader(Shader::make(source, {Uniform::makeFloat("u_level", 1)}));
    scene->addChild(left);
    scene->addChild(right);
    Bitmap first = renderer.snapshot(*scene, 8, 4);
    EXPECT_TRUE(near(first.at(1, 1), {64, 0, 0, 255}));
    EXPECT_TRUE(near(first.at(6, 1), {255, 0, 0, 255}));
    // Only the uniform is touched, not the shader or the node, so the next frame has to read its
    // value afresh: 0.5 · 255 = 127.5.
    level->setFloat(0.5);
    EXPECT_TRUE(near(renderer.snapshot(*scene, 8, 4).at(1, 1), {128, 0, 0, 255}));
}

TEST_F(RendererTest, ShapeCoverageIsRasterisedOnlyWhenItChanges)
{
    auto scene = blackScene(40, 20);
    auto a = filledShape(Path::circle({10, 10}, 5), Color::rgb(1, 0, 0));
    auto b = filledShape(Path::circle({10, 10}, 5), Color::rgb(0, 1, 0));
    // Same path, same scale and a shift by whole pixels, so the two circles can share one coverage
    // raster; their colours are applied when drawing.
    b->setPosition({20, 0});
    scene->addChild(a);
    scene->addChild(b);
    gpu::RenderTarget target(40, 20);
    renderer.render(*scene, target);
    EXPECT_EQ(renderer.lastFrame().shapesRasterised, 1); // one raster for both
    renderer.render(*scene, target);
    // The count covers the latest frame alone, so it falls back to 0 once the raster is reused.
    EXPECT_EQ(renderer.lastFrame().shapesRasterised, 0);
    a->setFillColor(Color::rgb(0, 0, 1)); // colour only
    renderer.render(*scene, target);
    EXPECT_EQ(renderer.lastFrame().shapesRasterised, 0);
    // Reading the colour back shows that the frame was really redrawn, and that the 0 does not
    // come from skipped drawing.
    EXPECT_TRUE(near(target.readBack().at(10, 10), {0, 0, 255, 255}));
    a->setPath(Path::circle({10, 10}, 7));
    renderer.render(*scene, target);
    // Only a's new outline is rasterised; the circle b still uses keeps its raster.
    EXPECT_EQ(renderer.lastFrame().shapesRasterised, 1);
    a->setScale(3); // a new device scale
    renderer.render(*scene, target);
    EXPECT_EQ(renderer.lastFrame().shapesRasterised, 1);
}

TEST_F(RendererTest, CameraCentresTheViewOnItsPosition)
{
    auto scene = blackScene(20, 20);
    auto camera = CameraNode::make();
    camera->setPosition({30, 10});
    scene->addChild(camera);
    scene->setCamera(camera);
    // The block starts at x 25, beyond the 20-point scene, so it can be seen only through the
    // moved camera. The camera's y of 10 is already the middle, so heights do not change.
    scene->addChild(block(Color::rgb(1, 0, 0), {25, 5, 4, 4}));
    Bitmap image = renderer.snapshot(*scene, 20, 20);
    // Scene x 30 shows at the view's centre, so x 25…29 falls on 5…9.
    EXPECT_TRUE(near(image.at(7, 7), {255, 0, 0, 255}));
    EXPECT_TRUE(near(image.at(12, 7), {0, 0, 0, 255}));
}

TEST_F(RendererTest, TextureFromANodeMatchesTheSameSubtreeInAScene)
{
    auto tree = Node::make();
    // Rounded corners give partly covered pixels and the dot below adds a half-transparent colour,
    // so the comparison also covers alpha between 0 and 255.
    auto body = filledShape(Path::roundedRect({0, 0, 12, 8}, 3), Color::rgb(0.8, 0.4, 0.1));
    tree->addChild(body);
    auto dot = block(Color::rgb(0, 0.5, 1, 0.5), {6, 2, 4, 4});
    tree->addChild(dot);
    auto texture = renderer.textureFromNode(*tree);
    ASSERT_NE(texture, nullptr);
    const Bitmap& baked = texture->image();
    // The baked size follows the content. The dot ends at (10, 6), inside the body, so the body
    // alone gives 12 x 8.
    ASSERT_EQ(baked.width(), 12);
    ASSERT_EQ(baked.height(), 8);

    auto scene = Scene::make({12, 8});
    // The ground must be clear: on an opaque one the corners would have alpha 255 and could not
    // match the baked image.
    scene->setBackgroundColor(Color::clear());
    scene->addChild(tree->copy());
    Bitmap drawn = renderer.snapshot(*scene, 12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE(near(baked.at(x, y), drawn.at(x, y), 1)) << x << ", " << y;
}

TEST_F(RendererTest, AGpuImageIsDrawnAsItsOwnerLeftItAndNothingOnceStale)
{
    // The owner's image, bottom half red and top half blue, drawn by this renderer into a target.
    auto source = Scene::make({8, 8});
    source->setBackgroundColor(Color::clear());
    auto bottom = block(Color::rgb(1, 0, 0), {0, 0, 8, 4});
    source->addChild(bottom);
    source->addChild(block(Color::rgb(0, 0, 1), {0, 4, 8, 4}));
    gpu::RenderTarget image(8, 8);
    renderer.render(*source, image);
    auto handle = std::make_shared<GpuTextureHandle>();
    const std::uint64_t generation = gpu::GpuContext::shared().generation();
    // The texture is built on the handle and not on the GL name, so later calls on the handle
    // reach the sprite without a new texture or node.
    handle->attach(8, 8, image.colorTexture(), generation);
    auto texture = Texture::fromGpuImage(handle, FilteringMode::nearest);

    // In a drawing-cached subtree, whose kept layer must follow the image's changes.
    auto scene = blackScene(8, 8);
    auto holder = Node::make();
    holder->setDrawingCached(true);
    auto sprite = SpriteNode::make(texture);
    sprite->setAnchorPoint({0, 0});
    holder->addChild(sprite);
    scene->addChild(holder);
    gpu::RenderTarget frame(8, 8);
    auto shown = [&] {
        renderer.render(*scene, frame);
        return frame.readBack();
    };
    Bitmap first = shown();
    EXPECT_TRUE(near(first.at(4, 1), {255, 0, 0, 255})) << "row 0 at the bottom";
    EXPECT_TRUE(near(first.at(4, 6), {0, 0, 255, 255}));

    bottom->setColor(Color::rgb(0, 1, 0));
    renderer.render(*source, image);
    // Redrawing the image changes neither the GL name nor the scene, so this call is what tells
    // the renderer that the kept layer is out of date.
    handle->markChanged();
    EXPECT_TRUE(near(shown().at(4, 1), {0, 255, 0, 255})) << "new pixels under the same texture";

    // Both a later and an earlier generation are refused, so the handle's number has to equal the
    // context's and not merely be recent enough. The black ground then shows instead of the image.
    for (std::uint64_t other : {generation + 1, generation - 1}) {
        handle->attach(8, 8, image.colorTexture(), other);
        EXPECT_TRUE(near(shown().at(4, 1), {0, 0, 0, 255})) << "an image of another context";
    }
    // The valid generation is put back first, so that the blank result comes from release() and
    // not from the last value of the loop.
    handle->attach(8, 8, image.colorTexture(), generation);
    handle->release();
    EXPECT_TRUE(near(shown().at(4, 6), {0, 0, 0, 255})) << "an image let go";
}

TEST_F(RendererTest, LabelsDrawTheirTextInTheirColour)
{
    auto scene = blackScene(60, 30);
    auto label = LabelNode::make("HH");
    label->setFontSize(20);
    label->setFontColor(Color::rgb(0, 1, 0));
    label->setPosition({30, 8});
    scene->addChild(label);
    Bitmap image = renderer.snapshot(*scene, 60, 30);
    // Glyph shapes depend on the font, so the test counts pixels instead of naming them.
    int green = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            Pixel p = image.at(x, y);
            // Only almost fully covered pixels count as green. Any clear red or blue counts as
            // foreign, which would catch a wrong tint or colour-fringed smoothing.
            green += p.g > 200;
            other += p.r > 30 || p.b > 30;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
    // Nothing of a baseline-aligned cap "H" lies below the baseline.
    for (int x = 0; x < 60; ++x)
        EXPECT_LT(image.at(x, 4).g, 40) << x;
}
