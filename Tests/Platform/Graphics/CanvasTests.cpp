/*
 * Draws shapes, gradients, images and text through a Canvas and reads the result back from the
 * Bitmap it was built on. A bitmap is made first and a canvas is bound to it; later draws land in
 * that same bitmap, so a test can read pixels between two calls. Row 0 is the bottom row and
 * pixels hold premultiplied colour. Exact comparisons are kept for edges that fall on pixel
 * borders and for untouched pixels, while blended or sampled colours go through near or a stated
 * tolerance.
 */
#include "Platform/Graphics/Canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;
using platform::geometry::FillRule;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;

namespace {

const Pixel transparent{0, 0, 0, 0};
const Pixel red{255, 0, 0, 255};
const Pixel blue{0, 0, 255, 255};

::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 2)
{
    // The parameters are ints, so 0 against 255 gives -255 and then 255, with no wrap in eight
    // bits. With the default tolerance a channel may be off by 2 but not by 3.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    // The channels are cast to int for the message because an 8-bit value would be streamed as a
    // character.
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
               << int(actual.a) << ") is not (" << int(expected.r) << ", " << int(expected.g) << ", "
               << int(expected.b) << ", " << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// Sums alpha over the rows from y0 up to but not including y1, so neighbouring ranges such as 0 to
// 20 and 20 to 40 share no row.
int alphaSum(const Bitmap& b, int y0, int y1)
{
    int sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < b.width(); ++x)
            sum += b.at(x, y).a;
    return sum;
}

} // namespace

// With y pointing up, a rectangle from y 0 to 1 fills row 0. Were the axis flipped, the red would
// turn up in row 3, which is checked to be empty.
TEST(CanvasTests, ShapesAtYZeroLandInTheBottomRow)
{
    Bitmap b(4, 4);
    Canvas canvas(b);
    canvas.setFillColor(Color::rgb(1, 0, 0));
    canvas.fillRect(Rect(0, 0, 4, 1));
    for (int x = 0; x < 4; ++x) {
        EXPECT_TRUE(near(b.at(x, 0), red)) << x;
        EXPECT_TRUE(near(b.at(x, 3), transparent)) << x;
    }
}

// The step added last acts on the shape first: the corner (1, 1) is scaled to (2, 2) and then
// moved to (4, 2). In the opposite order the move would be scaled too and the square would begin
// at x = 4, which has to stay empty.
TEST(CanvasTests, TransformStepsApplyBeforeTheCurrentTransform)
{
    Bitmap b(8, 8);
    Canvas canvas(b);
    canvas.translate(2, 0);
    canvas.scale(2, 2);
    canvas.fillRect(Rect(0, 0, 1, 1)); // pixels x 2…3, y 0…1
    EXPECT_EQ(b.at(1, 0).a, 0);
    EXPECT_EQ(b.at(2, 0).a, 255);
    EXPECT_EQ(b.at(3, 1).a, 255);
    EXPECT_EQ(b.at(4, 0).a, 0);

    canvas.save();
    // The rotation takes (x, y) to (-y, x), so the square from (2, -1) to (3, 0) becomes x 0 to 1,
    // y 2 to 3. Scaling makes that x 0 to 2, y 4 to 6, and the move by 2 puts it at x 2 to 4.
    canvas.rotate(M_PI / 2);            // user +x now points up
    canvas.fillRect(Rect(2, -1, 1, 1)); // pixels x 2…3, y 4…5
    canvas.restore();
    EXPECT_EQ(b.at(2, 4).a, 255);
    EXPECT_EQ(b.at(3, 5).a, 255);
    EXPECT_EQ(b.at(1, 4).a, 0);
    // Compared without a tolerance: restore has to bring back the saved matrix itself, since
    // rotating back would leave rounding errors.
    EXPECT_EQ(canvas.transform(),
              platform::geometry::AffineTransform::identity().translatedBy(2, 0).scaledBy(2, 2));
}

TEST(CanvasTests, FillRulesDecideNestedSquares)
{
    struct Case {
        FillRule rule;
        int centreAlpha;
    };
    for (Case c : {Case{FillRule::nonZero, 255}, Case{FillRule::evenOdd, 0}}) {
        Bitmap b(10, 10);
        Canvas canvas(b);
        Path path = Path::rect(Rect(0, 0, 10, 10));
        path.addRect(Rect(3, 3, 4, 4)); // same direction: winding 2 inside
        canvas.fill(path, c.rule);
        EXPECT_EQ(b.at(5, 5).a, c.centreAlpha);
        // This pixel lies in the outer square alone, where the winding is 1. That is both odd and
        // not zero, so the two rules agree here and differ only in the centre.
        EXPECT_EQ(b.at(1, 1).a, 255);
    }
}

TEST(CanvasTests, ClipNarrowsAndRestoreWidensAgain)
{
    Bitmap b(8, 4);
    Canvas canvas(b);
    canvas.save();
    canvas.clip(Rect(0, 0, 4, 4));
    canvas.clip(Path::rect(Rect(2, 0, 6, 4))); // clips intersect: x 2…4
    canvas.setFillColor(Color::rgb(0, 0, 1));
    canvas.fillRect(Rect(0, 0, 8, 4));
    EXPECT_EQ(b.at(1, 1).a, 0);
    EXPECT_TRUE(near(b.at(2, 1), blue));
    EXPECT_TRUE(near(b.at(3, 1), blue));
    EXPECT_EQ(b.at(4, 1).a, 0);
    // Both clips were added after the one save, so a single restore drops them together. Pixel (7,
    // 3) was outside the first clip and can be painted again.
    canvas.restore();
    canvas.fillRect(Rect(0, 0, 8, 4));
    EXPECT_EQ(b.at(7, 3).a, 255);
    // An unmatched restore is harmless.
    canvas.restore();
    // No pixel is checked after this draw; it shows that the canvas can still be used once the
    // state stack has run out.
    canvas.fillRect(Rect(0, 0, 1, 1));

    // Clip edges are antialiased like fills.
    Bitmap soft(4, 4);
    Canvas softCanvas(soft);
    softCanvas.clip(Path::polygon(std::vector<Point>{{0, 0}, {4, 0}, {0, 4}}));
    softCanvas.fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(soft.at(0, 0).a, 255);
    // The clip's slanted edge, x + y = 4, crosses this pixel from (1, 3) to (2, 2), so half of 255
    // is expected. The wide tolerance of 40 leaves room for how finely coverage is sampled.
    EXPECT_NEAR(soft.at(1, 2).a, 128, 40); // the diagonal halves this pixel
    EXPECT_EQ(soft.at(3, 3).a, 0);
}

TEST(CanvasTests, BlendModesCompositeOverOpaqueAndTransparentPixels)
{
    struct Case {
        BlendMode mode;
        Pixel overRed;
        Pixel overNothing;
    };
    // Source: blue at alpha 0.5, premultiplied (0, 0, 128, 128).
    const Pixel half{0, 0, 128, 128};
    // Over red, normal gives source + red × (1 - 0.5), which is (128, 0, 128, 255). Multiply loses
    // the blue because red has none, and keeps 255 × 0.5 = 128 of the red. Screen and plusLighter
    // keep the full red and add 128 blue, with alpha held at 255. Over a transparent pixel
    // sourceAtop leaves nothing, as it paints only where something is already there, while copy
    // replaces the pixel whatever was below.
    const Case cases[] = {
        {BlendMode::normal, {128, 0, 128, 255}, half},
        {BlendMode::sourceAtop, {128, 0, 128, 255}, transparent},
        {BlendMode::clear, transparent, transparent},
        {BlendMode::copy, half, half},
        {BlendMode::multiply, {128, 0, 0, 255}, half},
        {BlendMode::screen, {255, 0, 128, 255}, half},
        {BlendMode::plusLighter, {255, 0, 128, 255}, half},
    };
    for (const Case& c : cases) {
        Bitmap b(2, 1);
        // Only the left pixel is made red. The right one stays transparent, so a single fill
        // across both gives the two results of a case.
        b.at(0, 0) = red;
        Canvas canvas(b);
        canvas.setBlendMode(c.mode);
        canvas.setFillColor(Color::rgb(0, 0, 1, 0.5));
        canvas.fillRect(Rect(0, 0, 2, 1));
        EXPECT_TRUE(near(b.at(0, 0), c.overRed)) << static_cast<int>(c.mode);
        EXPECT_TRUE(near(b.at(1, 0), c.overNothing)) << static_cast<int>(c.mode);
    }
}

// The state is set up so that a leak would show. A shadow of the cleared area, moved right by 1,
// would darken pixel 3, and an alpha of 0.3 or the screen mode would leave some red in pixels 1
// and 2.
TEST(CanvasTests, ClearRectIgnoresBlendAlphaAndShadow)
{
    Bitmap b(4, 1);
    b.fill(red);
    Canvas canvas(b);
    canvas.setAlpha(0.3);
    canvas.setBlendMode(BlendMode::screen);
    canvas.setShadow({{1, 0}, 0, Color::black()});
    canvas.clearRect(Rect(1, 0, 2, 1));
    EXPECT_EQ(b.at(0, 0), red);
    EXPECT_EQ(b.at(1, 0), transparent);
    EXPECT_EQ(b.at(2, 0), transparent);
    EXPECT_EQ(b.at(3, 0), red);
}

TEST(CanvasTests, LinearGradientEndsAndExtension)
{
    Gradient g = Gradient::between(Color::rgb(1, 0, 0), Color::rgb(0, 0, 1));
    for (bool extended : {false, true}) {
        Bitmap b(20, 1);
        Canvas canvas(b);
        canvas.drawLinearGradient(g, {5, 0}, {15, 0},
                                  extended ? GradientExtension::both() : GradientExtension{});
        // Colour is taken at pixel centres: pixel 5 is sampled at 5.5, which is 0.05 along the
        // axis from 5 to 15 and about 13 levels away from pure red. Pixel 14 mirrors this at the
        // blue end, hence the tolerance of 16.
        EXPECT_TRUE(near(b.at(5, 0), red, 16));
        EXPECT_TRUE(near(b.at(14, 0), blue, 16));
        // Pixels 0 and 19 lie beyond the ends of the axis, so they are painted only when the end
        // colours are extended.
        EXPECT_TRUE(near(b.at(0, 0), extended ? red : transparent)) << extended;
        EXPECT_TRUE(near(b.at(19, 0), extended ? blue : transparent)) << extended;
    }
    // Midway, straight components blend: half red and half blue.
    Bitmap b(2, 1);
    Canvas canvas(b);
    canvas.drawLinearGradient(g, {0, 0}, {2, 0});
    // The pixel centres sit at 0.25 and 0.75 of an axis 2 long, so each pixel holds three quarters
    // of its nearer colour: 0.75 × 255 = 191.
    EXPECT_NEAR(b.at(0, 0).r, 191, 3);
    EXPECT_NEAR(b.at(1, 0).b, 191, 3);
}

TEST(CanvasTests, RadialGradientEndsAndExtension)
{
    Gradient g = Gradient::between(Color::rgb(1, 0, 0), Color::rgb(0, 0, 1));
    for (bool extended : {false, true}) {
        Bitmap b(21, 21);
        Canvas canvas(b);
        canvas.drawRadialGradient(g, {10.5, 10.5}, 0, {10.5, 10.5}, 8,
                                  extended ? GradientExtension::both() : GradientExtension{});
        EXPECT_TRUE(near(b.at(10, 10), red, 16));
        // The centre of this pixel is (10.5, 3.5), 7 from the middle of a circle of radius 8. An
        // eighth of the red is left, 255 / 8 = 32, and blue has the other 223.
        EXPECT_TRUE(near(b.at(10, 3), {32, 0, 223, 255}, 3)); // 7 of 8 out
        EXPECT_TRUE(near(b.at(0, 0), extended ? blue : transparent)) << extended;
    }
    // Two circles: a focal start inside the end circle still reaches the end circle's rim.
    Bitmap b(21, 21);
    Canvas canvas(b);
    canvas.drawRadialGradient(g, {6, 10.5}, 0, {10.5, 10.5}, 10);
    EXPECT_TRUE(near(b.at(6, 10), red, 40));
    EXPECT_TRUE(near(b.at(20, 10), blue, 40));
    EXPECT_EQ(b.at(0, 0).a, 0);
}

// Both colours are white, so alpha alone tells where the gradient was drawn. The clip is set after
// the move and therefore covers x 5 to 10, y 0 to 5. The gradient's axis reaches y = 10, so it is
// the clip that keeps (6, 6) empty.
TEST(CanvasTests, GradientsRespectClipAndTransform)
{
    Bitmap b(10, 10);
    Canvas canvas(b);
    canvas.translate(5, 0);
    canvas.clip(Rect(0, 0, 5, 5));
    canvas.drawLinearGradient(Gradient::between(Color::white(), Color::white()), {0, 0}, {0, 10});
    EXPECT_EQ(b.at(4, 2).a, 0);
    EXPECT_EQ(b.at(6, 2).a, 255);
    EXPECT_EQ(b.at(6, 6).a, 0);
}

TEST(CanvasTests, StrokesHonourWidthCapAndDash)
{
    {
        Bitmap b(12, 5);
        Canvas canvas(b);
        // Width 2 around y = 2 covers rows 1 and 2, and the caps lengthen the line from x 3 to 9
        // into x 2 to 10. Pixels (1, 1) and (5, 3) are the first ones outside.
        canvas.setLineWidth(2);
        canvas.setLineCap(LineCap::square);
        Path line;
        line.moveTo({3, 2});
        line.lineTo({9, 2});
        canvas.stroke(line);
        EXPECT_EQ(b.at(2, 1).a, 255); // the square cap reaches half the width past the end
        EXPECT_EQ(b.at(9, 2).a, 255);
        EXPECT_EQ(b.at(1, 1).a, 0);
        EXPECT_EQ(b.at(5, 3).a, 0);
    }
    {
        Bitmap b(12, 2);
        Canvas canvas(b);
        canvas.setLineWidth(2);
        // Two units on and two off, starting at phase 0: pixels 0 and 1 are drawn, 2 and 3 are
        // not. In the check, x = 5 gives 5 / 2 = 2, which is even, so it belongs to a dash. The
        // gaps must be exactly 0, so dashes with the default cap may not reach into them.
        canvas.setLineDash(0, {2, 2});
        Path line;
        line.moveTo({0, 1});
        line.lineTo({12, 1});
        canvas.stroke(line);
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(b.at(x, 0).a, (x / 2) % 2 == 0 ? 255 : 0) << x;
    }
    // A join whose miter is 5 widths long: mitered under a limit above 5, bevelled below it.
    double half = std::asin(1.0 / 5);
    for (auto [limit, mitered] : {std::pair{4.9, false}, {5.1, true}}) {
        Bitmap b(100, 100);
        Canvas canvas(b);
        canvas.setLineWidth(4);
        canvas.setMiterLimit(limit);
        Path vee;
        vee.moveTo({50 - 60 * std::sin(half), 20 + 60 * std::cos(half)});
        vee.lineTo({50, 20});
        vee.lineTo({50 + 60 * std::sin(half), 20 + 60 * std::cos(half)});
        canvas.stroke(vee);
        // The miter is narrow here: it covers about 0.51 of the pixel, an alpha near 130, just
        // above the threshold. A bevel stops near y = 19.6 and leaves the pixel empty. Moving the
        // pixel or changing the angle or width means working this out again.
        EXPECT_EQ(b.at(50, 12).a > 128, mitered) << limit; // the miter's tip reaches down to y = 10
        EXPECT_EQ(b.at(50, 20).a, 255);
    }
}

TEST(CanvasTests, CoverageIsTheAreaInside)
{
    // Adds up alpha as fractions of a pixel, so antialiased edges count by the part they cover.
    // The path has to fit within 40 by 40, or the part outside would be missing from the sum.
    auto coveredArea = [](const Path& path, FillRule rule) {
        Bitmap b(40, 40);
        Canvas canvas(b);
        canvas.fill(path, rule);
        double sum = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                sum += b.at(x, y).a / 255.0;
        return sum;
    };
    // The inner ellipse shares the centre (20.3, 19.6) and has radius 8, so even-odd filling takes
    // away π × 64. The outer circle spans x 5.3 to 35.3 and y 4.6 to 34.6, inside the bitmap.
    Path ring = Path::circle({20.3, 19.6}, 15);
    ring.addEllipse(Rect(12.3, 11.6, 16, 16)); // same direction: a hole only under even-odd
    Path triangle = Path::polygon(std::vector<Point>{{3.2, 4.1}, {35.7, 9.9}, {12.5, 33.3}});
    struct Case {
        Path path;
        FillRule rule;
        double area;
    };
    // The triangle's area is half the cross product of the two sides leaving its first corner:
    // (32.5 × 29.2 - 9.3 × 5.8) / 2, about 447.5.
    const Case cases[] = {
        {Path::circle({20.3, 19.6}, 10), FillRule::nonZero, M_PI * 100},
        {ring, FillRule::nonZero, M_PI * 225},
        {ring, FillRule::evenOdd, M_PI * (225 - 64)},
        {triangle, FillRule::nonZero,
         0.5 * std::abs((35.7 - 3.2) * (33.3 - 4.1) - (12.5 - 3.2) * (9.9 - 4.1))},
        {Path::rect(Rect(10.25, 10, 0.5, 1)), FillRule::nonZero, 0.5},
    };
    // The allowance is half a pixel plus one percent, so the circle of area 314.16 may be off by
    // about 3.64.
    for (const Case& c : cases)
        EXPECT_NEAR(coveredArea(c.path, c.rule), c.area, 0.5 + c.area * 0.01) << c.area;
}

TEST(CanvasTests, ShadowFallsAtItsOffsetUnderTheShape)
{
    Bitmap b(10, 10);
    Canvas canvas(b);
    // Down is negative y, so the shadow of the square at x 2 to 5, y 5 to 8 falls on x 5 to 8, y 2
    // to 5. Without blur it stays sharp, and (6, 3) shows the shadow's own half alpha with no red
    // in it.
    canvas.setShadow({{3, -3}, 0, Color::rgb(0, 0, 0, 0.5)});
    canvas.setFillColor(Color::rgb(1, 0, 0));
    canvas.fillRect(Rect(2, 5, 3, 3));
    EXPECT_TRUE(near(b.at(3, 6), red));
    EXPECT_TRUE(near(b.at(6, 3), {0, 0, 0, 128}));
    EXPECT_EQ(b.at(8, 8).a, 0);

    // A blurred shadow spreads past the shape's edges, fading with the distance.
    Bitmap soft(40, 40);
    Canvas softCanvas(soft);
    softCanvas.setShadow({{0, 0}, 6, Color::black()});
    softCanvas.setFillColor(Color::rgb(1, 0, 0));
    softCanvas.fillRect(Rect(15, 15, 10, 10));
    EXPECT_TRUE(near(soft.at(20, 20), red));
    // Three pixels left of the square there is alpha but no red: the blur applies to the shadow
    // and must not smear the shape itself. A blurred edge passes through half strength at the
    // shape's border, so further out it has to stay below 128.
    EXPECT_EQ(soft.at(12, 20).r, 0);
    EXPECT_GT(soft.at(13, 20).a, soft.at(11, 20).a);
    EXPECT_GT(soft.at(11, 20).a, 10);
    EXPECT_LT(soft.at(13, 20).a, 128);
}

// Drawn directly, two fills at alpha 0.5 cover 1 - 0.5 × 0.5 = 0.75 of the shared pixel, or 191.
// In a layer the fills are opaque and the alpha set before the layer is applied once to the whole,
// giving 128. Were it applied to the fills as well, the single-covered pixel would drop to 64.
TEST(CanvasTests, TransparencyLayerCompositesItsContentOnce)
{
    auto overlap = [](bool layered) {
        Bitmap b(3, 1);
        Canvas canvas(b);
        canvas.setAlpha(0.5);
        if (layered) canvas.beginTransparencyLayer();
        canvas.fillRect(Rect(0, 0, 2, 1));
        canvas.fillRect(Rect(1, 0, 2, 1));
        if (layered) canvas.endTransparencyLayer();
        return b;
    };
    Bitmap plain = overlap(false), layered = overlap(true);
    EXPECT_NEAR(plain.at(1, 0).a, 191, 2);
    EXPECT_NEAR(layered.at(1, 0).a, 128, 2);
    EXPECT_NEAR(layered.at(0, 0).a, 128, 2);
    // An end without a begin is ignored.
    Bitmap b(1, 1);
    Canvas canvas(b);
    // A later opaque fill must still reach the bitmap, so the stray end may not change the state
    // or the drawing target.
    canvas.endTransparencyLayer();
    canvas.fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(b.at(0, 0).a, 255);
}

TEST(CanvasTests, ImagesDrawScaledUprightWithTheChosenSampling)
{
    Bitmap image(2, 2);
    image.at(0, 0) = red; // bottom left
    image.at(1, 0) = blue;
    image.at(0, 1) = blue;
    image.at(1, 1) = red;
    Bitmap b(4, 4);
    Canvas canvas(b);
    // Without interpolation each source pixel becomes a 2 by 2 block with its exact colour, so
    // plain equality is used. Flipping the image along one axis would swap red and blue.
    canvas.setInterpolation(Interpolation::none);
    canvas.drawImage(image, Rect(0, 0, 4, 4));
    EXPECT_EQ(b.at(0, 0), red);
    EXPECT_EQ(b.at(1, 1), red);
    EXPECT_EQ(b.at(3, 0), blue);
    EXPECT_EQ(b.at(0, 3), blue);

    Bitmap smooth(4, 1);
    Canvas smoothCanvas(smooth);
    smoothCanvas.setInterpolation(Interpolation::medium);
    Bitmap pair(2, 1);
    pair.at(0, 0) = red;
    pair.at(1, 0) = blue;
    smoothCanvas.drawImage(pair, Rect(0, 0, 4, 1));
    // The centre of pixel 1 maps to 0.75 in the pair, a quarter of the way from the red centre at
    // 0.5 to the blue one at 1.5. Linear sampling would give about 64 blue, well over the limit of
    // 20.
    EXPECT_GT(smooth.at(1, 0).b, 20); // blended towards its neighbour
    EXPECT_GT(smooth.at(2, 0).r, 20);

    // Shrinking a fine checkerboard a lot averages it to grey.
    Bitmap checks(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checks.at(x, y) = (x + y) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255};
    Bitmap small(4, 4);
    Canvas smallCanvas(small);
    smallCanvas.setInterpolation(Interpolation::high);
    smallCanvas.drawImage(checks, Rect(0, 0, 4, 4));
    // Each target pixel stands for 16 × 16 source pixels, half of them white, so the mean is
    // 127.5. Sampling a single source pixel would give 0 or 255.
    EXPECT_NEAR(small.at(1, 2).r, 128, 12);
}

TEST(CanvasTests, TextIsUprightInTheFillColour)
{
    Bitmap b(40, 40);
    Canvas canvas(b);
    canvas.setFillColor(Color::rgb(0, 0, 1));
    Font font = Font::system(36);
    canvas.drawText("T", {8, 6}, font);
    // A T has its bar at the top: more ink in the upper half.
    EXPECT_GT(alphaSum(b, 20, 40), alphaSum(b, 0, 20));
    EXPECT_EQ(alphaSum(b, 0, 5), 0); // nothing below the baseline
    bool blueOnly = true;
    // The whole bitmap can be scanned because untouched pixels have no red either.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            blueOnly = blueOnly && b.at(x, y).r == 0;
    EXPECT_TRUE(blueOnly);

    // The drawn ink spans about the measured advance.
    Bitmap line(200, 30);
    Canvas lineCanvas(line);
    lineCanvas.drawText("IIIII", {0, 5}, Font::system(20), 10);
    // Columns are visited from left to right, so the last assignment leaves the rightmost column
    // holding ink.
    int rightmost = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            if (line.at(x, y).a > 0) rightmost = x;
    // The spacing is added after the last letter too, so the ink ends about 10 before the advance.
    // The extra 8 on the low side allows for the empty margin beside the letter I.
    double advance = Font::system(20).advance("IIIII", 10);
    EXPECT_GT(rightmost, advance - 10 - 8);
    EXPECT_LT(rightmost, advance - 10 + 1);
}

// A default bitmap has no pixels. The layer, the shadow, the gradient and the text each have to
// cope with zero size, and none of them may give the bitmap a size.
TEST(CanvasTests, EmptyBitmapsIgnoreDrawing)
{
    Bitmap b;
    Canvas canvas(b);
    canvas.beginTransparencyLayer();
    canvas.setShadow({{1, 1}, 4, Color::black()});
    canvas.fillRect(Rect(0, 0, 10, 10));
    canvas.drawLinearGradient(Gradient::between(Color::white(), Color::black()), {0, 0}, {1, 0});
    canvas.drawText("x", {0, 0}, Font::system(12));
    canvas.endTransparencyLayer();
    EXPECT_TRUE(b.isEmpty());
}

// One bitmap takes all the failing draws and is scanned once. A path with a NaN point is dropped
// whole, including its valid points. The huge triangle lies entirely below y = 0, and products of
// its coordinates overflow a double, so it tests range handling as well as clipping.
TEST(CanvasTests, DegenerateShapesDrawNothing)
{
    Bitmap b(8, 8);
    Canvas canvas(b);
    Path broken;
    broken.moveTo({1, 1});
    broken.lineTo({std::nan(""), 4});
    broken.lineTo({6, 6});
    canvas.fill(broken);
    Path far;
    far.moveTo({-1e300, -1e300});
    far.lineTo({1e300, -1e300});
    far.lineTo({1e300, -1e299});
    canvas.fill(far);
    canvas.fill(Path());
    canvas.fillRect(Rect(-20, -20, 10, 10));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(b.at(x, y).a, 0) << x << "," << y;
    // A shape reaching past the left edge still fills what is inside.
    canvas.fill(Path::polygon(std::vector<Point>{{-100, 0}, {4, 0}, {4, 8}, {-100, 8}}));
    // The polygon's left side is at x = -100, outside the bitmap, yet it still has to count
    // towards the winding. If it were thrown away, these rows would lose the edge that opens the
    // fill.
    EXPECT_EQ(b.at(0, 4).a, 255);
    EXPECT_EQ(b.at(3, 4).a, 255);
    EXPECT_EQ(b.at(4, 4).a, 0);
}
