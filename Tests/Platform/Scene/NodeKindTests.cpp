/*
 * Checks what shapes, sprites, textures, shaders and labels report about themselves without
 * drawing anything. Bounds are compared with rectangles worked out by hand from line width, anchor
 * or alignment. Textures are followed from their source (a bitmap, a GPU handle or a file) through
 * sub-textures to the sprite that takes its size from them. Other checks cover shared state:
 * pixels shared between textures, and uniforms that can change after a shader has been given them.
 */
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <gtest/gtest.h>

#include "Platform/Graphics/ImageFile.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using namespace platform::scene;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;

TEST(ShapeNode, BoundsGrowByHalfTheStrokeOnlyWhenAStrokeIsDrawn)
{
    auto shape = ShapeNode::make(Path::rect({0, 0, 10, 4}));
    shape->setLineWidth(2);
    // Half of line width 2 is 1 on each side, so 10 x 4 becomes 12 x 6.
    EXPECT_EQ(shape->contentBounds(), Rect(-1, -1, 12, 6));
    // Glow counts in full on each side, unlike the line width: 2 / 2 + 1 = 2, which gives 14 x 8.
    shape->setGlowWidth(1);
    EXPECT_EQ(shape->contentBounds(), Rect(-2, -2, 14, 8));
    // A clear stroke removes the line and glow margins together, though both widths are still set.
    shape->setStrokeColor(Color::clear());
    EXPECT_EQ(shape->contentBounds(), Rect(0, 0, 10, 4));
    shape->setPosition({5, 5});
    EXPECT_EQ(shape->frame(), Rect(5, 5, 10, 4));

    auto before = shape->revision();
    shape->setPath({});
    EXPECT_GT(shape->revision(), before) << "a renderer sees the path change";
    EXPECT_TRUE(shape->contentBounds().isNull()) << "an empty path has no extent";
}

TEST(SpriteNode, TakesItsTextureSizeAndSitsOnItsAnchor)
{
    auto texture = Texture::fromBitmap(Bitmap(8, 4));
    auto sprite = SpriteNode::make(texture);
    EXPECT_EQ(sprite->size(), Size(8, 4));
    // The default anchor is the middle, so the box starts at -8 / 2 and -4 / 2. Anchor (0, 1)
    // below is the top left corner, which puts the box at y from -4 to 0.
    EXPECT_EQ(sprite->contentBounds(), Rect(-4, -2, 8, 4));
    sprite->setAnchorPoint({0, 1});
    EXPECT_EQ(sprite->contentBounds(), Rect(0, -4, 8, 4));
    sprite->setTexture(Texture::fromBitmap(Bitmap(2, 2)));
    EXPECT_EQ(sprite->size(), Size(8, 4)) << "a new texture keeps the size";
}

TEST(Texture, SubTexturesShareTheImageAndComposeTheirRectangles)
{
    auto whole = Texture::fromBitmap(Bitmap(100, 50), FilteringMode::nearest);
    auto half = Texture::subTexture(whole, {0.5, 0, 0.5, 1});
    // The rectangle is given in units of the half, not of the whole image: x = 0.5 + 0 * 0.5 and
    // width = 0.5 * 0.5 = 0.25. In pixels that is 0.25 * 100 by 0.5 * 50, so 25 x 25.
    auto quarter = Texture::subTexture(half, {0, 0.5, 0.5, 0.5});
    EXPECT_EQ(quarter->textureRect(), Rect(0.5, 0.5, 0.25, 0.5));
    EXPECT_EQ(quarter->size(), Size(25, 25));
    // The image id is shared by textures cut from the same image, while id() tells the textures
    // themselves apart.
    EXPECT_EQ(quarter->imageId(), whole->imageId());
    EXPECT_NE(quarter->id(), whole->id());
    EXPECT_NE(quarter->id(), half->id());
    EXPECT_EQ(quarter->filteringMode(), FilteringMode::nearest);
    EXPECT_EQ(&quarter->image(), &whole->image()) << "pixels are shared, not copied";

    // x runs from -1 to 2 and is cut to 0 to 1. y runs from 0.5 to 9.5 and is cut to 0.5 to 1,
    // leaving a height of 0.5.
    EXPECT_EQ(Texture::subTexture(whole, {-1, 0.5, 3, 9})->textureRect(), Rect(0, 0.5, 1, 0.5)) << "clamped";
    EXPECT_EQ(Texture::subTexture(nullptr, {0, 0, 1, 1}), nullptr);
    EXPECT_NE(Texture::fromBitmap(Bitmap(1, 1))->imageId(), whole->imageId());
}

TEST(Texture, AGpuImageTextureHasNoPixelsAndTheHandlesSize)
{
    auto handle = std::make_shared<GpuTextureHandle>();
    auto texture = Texture::fromGpuImage(handle);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->gpuImage(), handle);
    EXPECT_TRUE(texture->image().isEmpty());
    EXPECT_EQ(texture->size(), Size(0, 0)) << "nothing rendered yet";
    // Its owner remakes the image in place: the same texture takes the new size.
    handle->attach(96, 64, 7, 1);
    EXPECT_EQ(texture->size(), Size(96, 64));
    // Sub-textures keep the same handle and scale its size: half of 96 is 48.
    auto half = Texture::subTexture(texture, {0, 0, 0.5, 1});
    EXPECT_EQ(half->gpuImage(), handle);
    EXPECT_EQ(half->size(), Size(48, 64));
    EXPECT_EQ(Texture::fromBitmap(Bitmap(2, 2))->gpuImage(), nullptr);
    EXPECT_EQ(Texture::fromGpuImage(nullptr), nullptr);
    // Without a GPU a sprite of it is an ordinary node: sized by the texture, drawn by no one.
    auto sprite = SpriteNode::make(texture);
    EXPECT_EQ(sprite->size(), Size(96, 64));
}

TEST(Texture, ReadsImageFilesAndFallsBackForResourcesThatAreMissingOrBroken)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("scene-textures-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Art");
    Bitmap picture(6, 3);
    // One marked pixel in row 0 of three shows a vertical flip, which would move it to row 2.
    picture.at(0, 0) = {255, 0, 0, 255};
    platform::graphics::writePng(picture, (folder / "Art" / "plate.png").string());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(folder / "Art" / "broken.png") << "not an image";
    ::setenv("CLANKTIDE_RESOURCES", folder.c_str(), 1);

    auto plate = Texture::fromResource("Art/plate.png", FilteringMode::nearest);
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->size(), Size(6, 3));
    EXPECT_EQ(plate->image().at(0, 0), picture.at(0, 0)) << "rows stay y-up";
    EXPECT_EQ(plate->filteringMode(), FilteringMode::nearest);
    // Resources that are missing or cannot be decoded give null, so a caller can carry on without
    // them. Reading a missing file directly by path throws instead, as checked below.
    EXPECT_EQ(Texture::fromResource("Art/missing.png"), nullptr);
    EXPECT_EQ(Texture::fromResource("Art/broken.png"), nullptr);
    EXPECT_THROW(Texture::fromImageFile((folder / "Art" / "missing.png").string()),
                 platform::graphics::ImageFileError);

    ::unsetenv("CLANKTIDE_RESOURCES");
    fs::remove_all(folder);
}

TEST(Shader, AUniformChangedAfterAssignmentIsWhatTheShaderHolds)
{
    auto heading = Uniform::makeFloat("u_heading", 0);
    auto shader = Shader::make("void main() {}", {heading, Uniform::makeVec2("u_partSize", 12, 8)});
    auto sprite = SpriteNode::make(Color::white(), {12, 8});
    sprite->setShader(shader);

    auto revision = heading->revision();
    // Shader and sprite refer to this same uniform object, so the new value shows through both
    // without assigning it again. The higher revision is how a change can be noticed.
    heading->setFloat(1.25);
    EXPECT_EQ(sprite->shader()->uniform("u_heading")->floatValue(), 1.25);
    EXPECT_GT(heading->revision(), revision);
    EXPECT_EQ(shader->uniform("u_partSize")->type(), Uniform::Type::vec2);
    EXPECT_EQ(shader->uniform("u_partSize")->components()[1], 8);
    EXPECT_EQ(shader->uniform("u_missing"), nullptr);

    // The name alone decides: a vec4 takes the place of the float, and the count stays at two.
    shader->addUniform(Uniform::makeVec4("u_heading", 1, 2, 3, 4));
    EXPECT_EQ(shader->uniforms().size(), 2u) << "a uniform of the same name is replaced";
    shader->addUniform(Uniform::makeTexture("u_mask", Texture::fromBitmap(Bitmap(2, 2))));
    EXPECT_EQ(shader->uniform("u_mask")->type(), Uniform::Type::texture);
    EXPECT_NE(Shader::make("")->id(), shader->id());
}

TEST(LabelNode, AlignmentPlacesTheMeasuredText)
{
    auto label = LabelNode::make("CLANKTIDE");
    label->setFontSize(20);
    // Taken before any change of alignment or spacing, and used as the reference for every
    // expected value below. The checks on maxY and minY make sure the box crosses the baseline at
    // y = 0, or the baseline case would prove little.
    const Rect text = label->textBounds();
    ASSERT_GT(text.width(), 20);
    EXPECT_GT(text.maxY(), 0);
    EXPECT_LT(text.minY(), 0);

    // minX and minY are the expected lower left corner relative to the node's origin. A text 100
    // wide and 20 high, centred both ways, would start at (-50, -10).
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        double minX, minY;
    };
    const Case cases[] = {
        {HorizontalAlignment::left, VerticalAlignment::baseline, 0, text.minY()},
        {HorizontalAlignment::right, VerticalAlignment::top, -text.width(), -text.height()},
        {HorizontalAlignment::center, VerticalAlignment::bottom, -text.width() / 2, 0},
        {HorizontalAlignment::center, VerticalAlignment::center, -text.width() / 2, -text.height() / 2},
    };
    for (const Case& c : cases) {
        label->setHorizontalAlignment(c.h);
        label->setVerticalAlignment(c.v);
        Rect b = label->contentBounds();
        EXPECT_NEAR(b.minX(), c.minX, 1e-9);
        EXPECT_NEAR(b.minY(), c.minY, 1e-9);
        EXPECT_NEAR(b.width(), text.width(), 1e-9);
    }

    label->setLetterSpacing(1.4);
    // Nine letters add 9 * 1.4 = 12.6. Spacing just between the letters would add 8 * 1.4 = 11.2,
    // which is outside the tolerance of 0.2.
    EXPECT_NEAR(label->textBounds().width(), text.width() + 9 * 1.4, 0.2)
        << "spacing follows every character";
    label->setText("");
    EXPECT_TRUE(label->contentBounds().isNull());
    label->setText("X");
    // A font size that is not a number measures as a zero rectangle at the origin, so no NaN
    // spreads into the layout.
    label->setFontSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(label->textBounds(), Rect(0, 0, 0, 0));
}
