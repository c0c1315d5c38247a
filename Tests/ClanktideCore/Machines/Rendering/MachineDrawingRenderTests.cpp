/*
 * Checks the machine drawings by rendering a scene twice, once as drawn and once with chosen nodes
 * hidden, and asking which pixels changed. A changed pixel proves that the hidden nodes showed
 * there, so the tests need no reference images. Each test gets its machine from one helper, which
 * also hands back the drawing's handles so that single stripes or parts can be hidden. The last
 * test asserts only on shader failures and writes PNG sheets when an environment variable names a
 * folder.
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Node;
using platform::scene::Scene;

namespace {

// A machine drawn into a node of its own at `at`, with its plates lit for that spot.
std::shared_ptr<Node> drawnAt(BotKind kind, double detail, Point at, DrawnMachine* handles = nullptr)
{
    auto machine = Node::make();
    machine->setPosition(at);
    DrawnMachine drawn = MachineDrawing::draw(*machine, kind, detail, std::nullopt);
    // Lighting comes after setPosition() because it depends on where the plate stands. The node
    // has no parent yet, but callers add it straight to a scene, so its own position already is
    // its place there.
    for (const auto& lit : MetalFace::lightingNodes(*machine))
        if (auto* plate = lit->as<WorldLitPlate>()) plate->updateLighting();
    if (handles) *handles = std::move(drawn);
    return machine;
}

class MachineDrawingRender : public ::testing::Test {
protected:
    MachineDrawingRender()
    {
        // Shader failures arrive through this callback and not as a test failure, so each test has
        // to end by checking that the collected text is still empty.
        renderer.shaders().setFailureHandler(
            [this](const platform::render::ShaderFailure& f) { failures += f.log; });
    }

    Renderer renderer;
    std::string failures;
};

// Whether a pixel differs between two renders.
bool changed(const Bitmap& a, const Bitmap& b, Point at)
{
    // Coordinates are cut to whole pixels. The channel differences are summed and must exceed 12,
    // so slight rendering noise does not count as a change; alpha is not compared.
    auto p = a.at(int(at.x), int(at.y)), q = b.at(int(at.x), int(at.y));
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 12;
}

} // namespace

TEST_F(MachineDrawingRender, LegacyTreadRingKeepsOffTheHub)
{
    const double detail = 6;
    auto scene = Scene::make({600, 600});
    scene->setBackgroundColor(Color::black());
    DrawnMachine drawn;
    scene->addChild(drawnAt(BotKind::slagbar, detail, {300, 300}, &drawn));
    const TreadRig& rig = drawn.treadRigs.at(0);
    const double r = rig.span / 2;
    // The hub would cover the centre. With it hidden, a stripe that ran through the hole would
    // show in the comparison.
    rig.roots.front()->childNode("wheel-hub")->setHidden(true);
    Bitmap with = renderer.snapshot(*scene, 600, 600);
    for (const auto& stripe : rig.stripes)
        stripe->setHidden(true);
    Bitmap without = renderer.snapshot(*scene, 600, 600);
    const Point c{300 + rig.center.x, 300 + rig.center.y};
    // Stripe 4 runs through the centre: it shows on the ring, never inside it.
    const double hole = 0.32 * r + 0.25 * detail;
    EXPECT_TRUE(changed(with, without, {c.x + 0.7 * r, c.y}));
    // Scans the middle 80% of the hole in steps of 2 pixels, staying clear of its soft edge. With
    // r = 30 the hole is 0.32 · 30 + 1.5 = 11.1, so x runs from -8.88 to 7.12.
    for (double x = -0.8 * hole; x <= 0.8 * hole; x += 2)
        EXPECT_FALSE(changed(with, without, {c.x + x, c.y})) << x;
    EXPECT_EQ(failures, "");
}

TEST_F(MachineDrawingRender, OmniWheelMarksRunSlanted)
{
    const double detail = 6;
    auto scene = Scene::make({800, 800});
    scene->setBackgroundColor(Color::black());
    DrawnMachine drawn;
    scene->addChild(drawnAt(BotKind::compass, detail, {400, 400}, &drawn));
    const TreadRig& rig = drawn.treadRigs.at(0);
    // The deck lies over the wheels.
    for (const auto& [id, part] : drawn.partNodes)
        part->setHidden(true);
    Bitmap with = renderer.snapshot(*scene, 800, 800);
    for (const auto& mark : rig.stripes)
        mark->setHidden(true);
    Bitmap without = renderer.snapshot(*scene, 800, 800);
    const Point c{400 + rig.center.x, 400 + rig.center.y};
    // The middle mark, turned by π/5: it climbs to the right.
    const double x = 20, rise = x * std::tan(std::numbers::pi / 5);
    EXPECT_TRUE(changed(with, without, {c.x + x, c.y + rise}));
    EXPECT_TRUE(changed(with, without, {c.x - x, c.y - rise}));
    // A mark lying flat would pass through these two points, and one slanted the other way would
    // miss the two above.
    EXPECT_FALSE(changed(with, without, {c.x + x, c.y}));
    EXPECT_FALSE(changed(with, without, {c.x - x, c.y}));
    EXPECT_EQ(failures, "");
}

// With CLANKTIDE_DRAWING_SHEET set to a folder, writes the fifteen machines at the arena's and the
// garage's detail as sheets there, to be looked at.
TEST_F(MachineDrawingRender, SheetOfTheFifteen)
{
    const char* folder = std::getenv("CLANKTIDE_DRAWING_SHEET");
    if (!folder) GTEST_SKIP() << "set CLANKTIDE_DRAWING_SHEET to write the sheets";
    for (double detail : {1.5, 3.0}) {
        const double cell = 110 * detail;
        auto scene = Scene::make({cell * 5, cell * 3});
        scene->setBackgroundColor(Color::rgb(0.16, 0.17, 0.18));
        for (BotKind kind : BotKind::allCases()) {
            int i = int(kind.index());
            // Five columns and three rows, with index 0 at the top left since y points up. Index 7
            // is column 2, row 1, and lands at (2.5, 1.45) cells.
            scene->addChild(drawnAt(kind, detail, {cell * (i % 5 + 0.5), cell * (2 - i / 5 + 0.45)}));
        }
        const std::string name = std::string(folder) + "/machines-" + std::to_string(int(detail * 10));
        platform::graphics::writePng(renderer.snapshot(*scene, int(cell * 5), int(cell * 3)), name + ".png");
        // The same with the collision hulls (cyan) and the weapon at rest (red) over the drawing.
        for (BotKind kind : BotKind::allCases()) {
            // Finds the machine by its index among the scene's children. This holds only while the
            // machines are added in index order and nothing else is added before them.
            const auto& machine = scene->children()[kind.index()];
            for (bool weapon : {false, true})
                for (const Polygon& polygon : weapon ? BotMaterial::weapon(kind, 0)
                                                     : BotMaterial::hulls(kind, BotMaterial::HullSet::body)) {
                    // Hull and weapon polygons are in model units, so they are scaled by the
                    // detail to match the drawing. As children of the machine they take its
                    // position as well.
                    auto outline =
                        platform::scene::ShapeNode::make(ContactGeometry::path(polygon).transformed(
                            platform::geometry::AffineTransform::identity().scaledBy(detail, detail)));
                    outline->setStrokeColor(weapon ? Color::rgb(1, 0.2, 0.2) : Color::rgb(0.2, 1, 1));
                    outline->setLineWidth(1);
                    outline->setZPosition(100);
                    machine->addChild(outline);
                }
        }
        platform::graphics::writePng(renderer.snapshot(*scene, int(cell * 5), int(cell * 3)),
                                     name + "-hulls.png");
    }
    EXPECT_EQ(failures, "");
}
