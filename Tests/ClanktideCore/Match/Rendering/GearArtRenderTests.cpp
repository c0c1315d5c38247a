/*
 * Draws one scene twice, before and after a melt shell is wrapped round a machine and punched
 * through, and compares the two pictures. The first render has to come before the burn, since both
 * use the same scene. The machine is checked pixel by pixel at points carried from its own
 * coordinates into the image, while the modules are cropped from the second picture and held
 * against a stored one, within tolerances.
 */
#include "ClanktideCore/Match/GearArt.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Scene;

namespace {

// Image pixels per scene unit, so the 480 × 240 scene becomes a 960 × 480 picture.
constexpr int scale = 2;
const Color floorColor = Color::grey(0.12);
// In the machine's coordinates.
const Point holes[] = {{0, 0}, {-14, 22}, {16, -18}, {8, 30}, {-20, -26}};

// A wrapped machine with holes through it, and the six modules drawn large beside it.
struct GearPlate {
    std::shared_ptr<Scene> scene = Scene::make({480, 240});
    std::shared_ptr<BotNode> bot = BotNode::make(BotKind::rivet, 1.5, false);
    std::shared_ptr<MeltShell> shell;

    GearPlate()
    {
        scene->setBackgroundColor(floorColor);
        bot->setPosition({110, 120});
        bot->setZRotation(0.3);
        bot->resetVisualMotion();
        bot->advance(0);
        scene->addChild(bot);
        const BattleGear modules[] = {BattleGear::malware, BattleGear::hook, BattleGear::weight,
                                      BattleGear::net,     BattleGear::saw,  BattleGear::drone};
        for (std::size_t i = 0; i < 6; ++i) {
            auto module = GearArt::module(modules[i]);
            // Three columns and two rows: module 4 has column 4 % 3 = 1 and falls in the second
            // row, so it sits at (335, 65).
            module->setPosition({250 + 85 * double(i % 3), i < 3 ? 175.0 : 65.0});
            module->setScale(3);
            scene->addChild(module);
        }
    }
    void burn()
    {
        shell = MeltShell::wrap(*bot, *scene);
        for (Point at : holes)
            shell->punch(at, 6);
    }
    Bitmap render(Renderer& renderer) { return renderer.snapshot(*scene, 480 * scale, 240 * scale, scale); }
};

// The share of pixels that differ clearly, and the mean difference of all channels (0…1).
std::pair<double, double> difference(const Bitmap& a, const Bitmap& b)
{
    std::size_t clear = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            const int d[] = {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                             std::abs(p.a - q.a)};
            // Both images must have the same size, because the loops take their bounds from `a`
            // alone.
            sum += d[0] + d[1] + d[2] + d[3];
            // One channel more than 32 levels apart is enough to count the pixel.
            clear += *std::max_element(std::begin(d), std::end(d)) > 32;
        }
    const double pixels = double(a.width()) * a.height();
    return {double(clear) / pixels, sum / (4 * 255 * pixels)};
}

// The part of an image from `x` pixels rightwards.
Bitmap rightOf(const Bitmap& image, int x)
{
    Bitmap part(image.width() - x, image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < part.width(); ++i)
            part.at(i, y) = image.at(x + i, y);
    return part;
}

} // namespace

TEST(GearArtRendering, MeltHolesShowTheFloorThroughTheMachineAndTheModulesKeepTheirLook)
{
    Renderer renderer;
    GearPlate plate;
    const Bitmap whole = plate.render(renderer);
    plate.burn();
    const Bitmap burnt = plate.render(renderer);
    test_support::keepSnapshot(burnt, "gear-art");

    // Each hole shows the floor through the machine, wherever its art has paint; around the holes
    // the machine is drawn as it was.
    const auto floorPixel = platform::graphics::Pixel::premultiplied(floorColor);
    // The angle and the (110, 120) below repeat the pose set in GearPlate and must change with it.
    // The hole at (8, 30) lands at about (108.8, 151.0) in the scene, which is pixel (218, 302).
    const double c = std::cos(0.3), s = std::sin(0.3);
    auto pixel = [&](Point local) {
        return std::pair{int(std::lround((110 + c * local.x - s * local.y) * scale)),
                         int(std::lround((120 + s * local.x + c * local.y) * scale))};
    };
    int painted = 0;
    for (Point hole : holes) {
        const auto [x, y] = pixel(hole);
        EXPECT_NEAR(burnt.at(x, y).r, floorPixel.r, 2) << hole.x << "," << hole.y;
        EXPECT_NEAR(burnt.at(x, y).g, floorPixel.g, 2) << hole.x << "," << hole.y;
        // Where the art has no paint the floor shows already and nothing changes, so only three of
        // the five holes must differ.
        painted += whole.at(x, y) != burnt.at(x, y);
    }
    EXPECT_GE(painted, 3);
    // Each point lies more than 12 units from every hole's centre, twice the 6 given to punch, so
    // an exact match is required.
    for (Point between : {Point{12, 3}, Point{-4, 12}, Point{0, -14}, Point{20, 10}}) {
        const auto [x, y] = pixel(between);
        EXPECT_EQ(whole.at(x, y), burnt.at(x, y)) << between.x << "," << between.y;
    }

    // The modules against their stored picture; the machine's own art is not this test's.
    const Bitmap modules = rightOf(burnt, 200 * scale);
    const std::string fixture = std::string(CLANKTIDE_FIXTURES) + "/Gear/gear-modules.png";
    // Writing comes before reading, so a run with the variable set compares the modules with the
    // picture it has just stored.
    if (std::getenv("CLANKTIDE_UPDATE_FIXTURES")) platform::graphics::writePng(modules, fixture);
    ASSERT_TRUE(std::filesystem::exists(fixture)) << fixture;
    const Bitmap stored = platform::graphics::readImage(fixture);
    ASSERT_EQ(stored.width(), modules.width());
    ASSERT_EQ(stored.height(), modules.height());
    const auto [share, mean] = difference(modules, stored);
    // Of the 560 × 480 cropped pixels, fewer than 1344 may differ clearly.
    EXPECT_LT(share, 0.005);
    EXPECT_LT(mean, 0.01);
}
