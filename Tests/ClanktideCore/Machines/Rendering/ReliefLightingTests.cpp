/*
 * Renders small pieces of lit metal and compares the brightness or alpha of chosen pixel boxes.
 * The expected light comes from the upper left of the scene, whatever the heading of the piece, so
 * the boxes stay fixed while a plate is turned beneath them. Bitmap rows count upwards here, so
 * larger y is nearer the top.
 */
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace clanktide;
using platform::geometry::Path;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;

namespace {

constexpr double pi = std::numbers::pi;

// Mean brightness (sum of r, g and b over a box of pixels).
double brightness(const Bitmap& b, int x0, int y0, int x1, int y1)
{
    // The upper bounds are exclusive and the box must hold at least one pixel, since the sum is
    // divided by the count. The result lies between 0 and 765.
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            sum += b.at(x, y).r + b.at(x, y).g + b.at(x, y).b;
    return sum / n;
}

class ReliefLighting : public ::testing::Test {
protected:
    ReliefLighting()
    {
        renderer.shaders().setFailureHandler(
            [this](const platform::render::ShaderFailure& f) { failures += f.log; });
    }

    // A 60 × 40 plate at the centre of a 100 × 80 scene, turned by `heading`.
    Bitmap plateAt(double heading)
    {
        auto scene = Scene::make({100, 80});
        scene->setBackgroundColor(Color::black());
        auto plate = MetalFace::litPlate(Path::rect({-30, -20, 60, 40}), Color::grey(0.5), Color::white(),
                                         MetalFace::BrushAxis::horizontal);
        plate->setPosition({50, 40});
        plate->setZRotation(heading);
        // Has to come after setZRotation(), because the shading depends on the plate's heading in
        // the scene.
        plate->updateLighting();
        scene->addChild(plate);
        return renderer.snapshot(*scene, 100, 80);
    }

    Renderer renderer;
    std::string failures;
};

} // namespace

TEST_F(ReliefLighting, PlateStaysLitFromTheUpperLeftAsItTurns)
{
    // Turned by π the plate covers the same pixels, x 20 to 80 and y 20 to 60, so the same boxes
    // serve both times. Light that turned with the plate would make the lower right brighter in
    // the second pass.
    for (double heading : {0.0, pi}) {
        Bitmap image = plateAt(heading);
        // Rim bands just inside the outline: left and top against right and bottom.
        double upperLeft = brightness(image, 21, 30, 23, 50) + brightness(image, 30, 57, 70, 59);
        double lowerRight = brightness(image, 77, 30, 79, 50) + brightness(image, 30, 21, 70, 23);
        EXPECT_GT(upperLeft, lowerRight * 1.3) << heading;
        // The crowned face is brighter towards the light too.
        EXPECT_GT(brightness(image, 30, 45, 40, 52), brightness(image, 60, 28, 70, 35)) << heading;
    }
    EXPECT_EQ(failures, "");
}

TEST_F(ReliefLighting, ADomeCapHasTransparentCornersAndAPlateHasNot)
{
    auto texture =
        MetalFace::linearTexture({40, 40}, Color::grey(0.6), Color::white(), MetalFace::BrushAxis::vertical);
    auto scene = Scene::make({100, 50});
    // The background must be transparent, or the alpha at the cap's corners would show the
    // background and not the cap.
    scene->setBackgroundColor(Color::clear());
    auto cap = std::make_shared<WorldLitCap>(texture, 40, 1.5);
    cap->setPosition({25, 25});
    scene->addChild(cap);
    auto plate = MetalFace::litPlate(Path::rect({55, 5, 40, 40}), Color::grey(0.6), Color::white(),
                                     MetalFace::BrushAxis::vertical);
    scene->addChild(plate);
    Bitmap image = renderer.snapshot(*scene, 100, 50);
    // The cap's square runs from 5 to 45 on both axes. Both corner pixels lie about 26 from its
    // centre, beyond the radius of 20. The plate's corner pixels further down lie just inside its
    // outline.
    EXPECT_EQ(image.at(6, 6).a, 0);
    EXPECT_EQ(image.at(43, 43).a, 0);
    EXPECT_EQ(image.at(25, 25).a, 255);
    EXPECT_EQ(image.at(57, 7).a, 255);
    EXPECT_EQ(image.at(92, 42).a, 255);
    EXPECT_EQ(failures, "");
}

TEST_F(ReliefLighting, BladeIsShadedWithinItsOutline)
{
    auto scene = Scene::make({60, 60});
    scene->setBackgroundColor(Color::black());
    auto blade = std::make_shared<WorldLitBlade>(Path::circle({0, 0}, 20), 1.5);
    blade->setPosition({30, 30});
    scene->addChild(blade);
    Bitmap image = renderer.snapshot(*scene, 60, 60);
    // The background is black, so green above 60 at the centre comes from the blade, and zero at
    // (3, 3) shows that nothing is drawn outside its circle.
    EXPECT_GT(image.at(30, 30).g, 60);
    EXPECT_EQ(image.at(3, 3).g, 0);
    // Lit from the upper left: that side of the disc is the brighter.
    EXPECT_GT(brightness(image, 16, 38, 22, 44), brightness(image, 38, 16, 44, 22));
    EXPECT_EQ(failures, "");
}
