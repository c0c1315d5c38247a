/*
 * Draws machine art through the renderer into bitmaps and checks pixels, shader failures or both.
 * The fixture owns one renderer and gathers failure text, which a test compares with the empty
 * string after its snapshot. The sheen is judged against a CPU copy of its formula and the atlas
 * sheet against its background colour, while the machine picture is checked for shader failures.
 * Nodes are built, lit and damaged first, since a snapshot shows the scene as it stands at that
 * moment.
 */
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/FactoryBake.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

using namespace clanktide;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Node;
using platform::scene::Scene;
using platform::scene::SpriteNode;

namespace {

constexpr double pi = std::numbers::pi;

// Where pictures for a person to look at go, when asked for.
void keep(const Bitmap& image, const std::string& name)
{
    // With the variable unset nothing is written, so the checks never depend on a picture file.
    if (const char* folder = std::getenv("CLANKTIDE_RENDER_OUT"))
        platform::graphics::writePng(image, (std::filesystem::path(folder) / name).string());
}

class SurfaceRender : public ::testing::Test {
protected:
    SurfaceRender()
    {
        // The handler only records, so a broken shader does not stop a test by itself; the
        // comparison with the empty string after the snapshot does.
        renderer.shaders().setFailureHandler(
            [this](const platform::render::ShaderFailure& f) { failures += f.log; });
    }
    Renderer renderer;
    std::string failures;
};

// The sheen's output at a texture coordinate, premultiplied, as the shader computes it.
std::array<double, 4> sheenAt(double tx, double ty, double lx, double ly)
{
    auto normalise = [](std::array<double, 3> v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / n, v[1] / n, v[2] / n};
    };
    auto dot = [](std::array<double, 3> a, std::array<double, 3> b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const double px = tx - 0.5, py = ty - 0.5;
    // The normal points straight out at the centre and leans back towards it near the edges: at tx
    // = 1, px is 0.5 and the x part is -0.35 before normalising.
    const auto n = normalise({-0.70 * px, -0.55 * py, 1});
    const auto l = normalise({lx, ly, 0.85});
    // Half vector between the light and a viewer looking straight down the z axis.
    const auto h = normalise({l[0], l[1], l[2] + 1});
    // Both dot products are of unit vectors, so a is at most 0.16 + 0.025 = 0.185, about 47 of
    // 255. The clamps keep a normal facing away from giving a negative base or light.
    const double a = 0.16 * std::pow(std::max(0.0, dot(n, h)), 34) + 0.025 * std::max(0.0, dot(n, l));
    return {0.88 * a, 0.93 * a, a, a};
}

} // namespace

TEST_F(SurfaceRender, SheenMatchesItsFormulaAtEveryPixel)
{
    // Sprite, scene and snapshot share one size, so a pixel maps straight to a texture coordinate.
    constexpr int width = 96, height = 64;
    for (double heading : {0.0, 2.0}) {
        // The layer's own sheen sprite, lit by the layer, drawn alone over a clear scene.
        auto host = Node::make();
        BotSurfaceArt::install(*host, "wedge", Path::rect({0, 0, width, height}), 1, {});
        BotSurfaceArt::updateLighting(*host, heading);
        SurfaceRig* rig = BotSurfaceArt::surfaceLayer(*host);
        ASSERT_NE(rig, nullptr);
        auto sheen = rig->childNode("surface-reflection");
        ASSERT_NE(sheen, nullptr);
        // The sheen is lit while still in its layer and then moved, because a node has one parent.
        // The host stays in scope, which keeps the rig pointer usable below.
        sheen->removeFromParent();
        auto scene = Scene::make({width, height});
        scene->setBackgroundColor(Color::clear());
        scene->addChild(sheen);
        const Bitmap image = renderer.snapshot(*scene, width, height);
        ASSERT_EQ(failures, "");

        // The light is read back from the rig instead of being worked out from the heading, so
        // this compares the shader's formula alone and not how a heading becomes a light.
        const double lx = rig->lightX->floatValue(), ly = rig->lightY->floatValue();
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Half a pixel is added because the shader runs at pixel centres: x = 0 samples
                // 0.5 / 96, not 0.
                const auto want = sheenAt((x + 0.5) / width, (y + 0.5) / height, lx, ly);
                const auto p = image.at(x, y);
                const int got[4] = {p.r, p.g, p.b, p.a};
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(got[c] - int(std::lround(want[size_t(c)] * 255))));
            }
        EXPECT_LE(worst, 2) << "heading " << heading;
    }
}

TEST_F(SurfaceRender, AtlasCellsBakeUprightIntoPartOutlines)
{
    using namespace FactoryArmor;
    const std::filesystem::path resources = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources";
    std::vector<std::string> log;
    // Lines the loader reports land in log, which must still be empty at the end.
    ArmorAtlases atlases({resources}, [&](std::string_view line) { log.emplace_back(line); });
    ASSERT_NE(atlases.armorAtlas(), nullptr);
    ASSERT_NE(atlases.hardwareAtlas(), nullptr);

    // Four outlines per row: a wide plate, a circle, a hexagon and a long bar; one row per cell.
    std::vector<Point> hexagon;
    for (int k = 0; k < 6; ++k)
        hexagon.push_back({36 + 34 * std::cos(pi / 3 * k), 36 + 34 * std::sin(pi / 3 * k)});
    const Path outlines[] = {Path::roundedRect({0, 0, 120, 72}, 8), Path::circle({36, 36}, 34),
                             Path::polygon(hexagon), Path::roundedRect({0, 26, 150, 20}, 6)};
    // Gaps stay between the outlines: the plate spans 8 to 128, the circle 142 to 210, the hexagon
    // 226 to 294 and the bar 308 to 458, inside a cell 470 wide.
    const double offsets[] = {8, 140, 224, 308};
    constexpr int columns = 4, cellWidth = 470, cellHeight = 84;
    // 16 armour cells followed by 15 hardware cells.
    const int cells = 31;
    // The row count rounds up: (31 + 3) / 4 = 8 rows, so the sheet is 1880 by 672.
    const int width = columns * cellWidth, height = ((cells + columns - 1) / columns) * cellHeight;
    auto scene = Scene::make({double(width), double(height)});
    scene->setBackgroundColor(Color::rgb(0.10, 0.11, 0.12));
    std::vector<Point> centres;
    for (int i = 0; i < cells; ++i) {
        const bool armour = i < 16;
        const int cell = armour ? i : i - 16;
        // Scene y grows upwards, so row 0 is placed at the top: 672 - 84 + 6 = 594. The last row
        // starts at 6.
        const Point origin{double((i % columns) * cellWidth),
                           double(height - (i / columns + 1) * cellHeight + 6)};
        for (int k = 0; k < 4; ++k) {
            const Path outline = outlines[k].transformed(
                platform::geometry::AffineTransform::translation(origin.x + offsets[k], origin.y));
            // A key of its own for each cell and outline, since cell 15 borrows the wedge kind and
            // must not be mixed up with the wedge's own panel.
            const std::string key = "sheet-" + std::to_string(i) + "-" + std::to_string(k);
            platform::scene::NodePtr node;
            if (armour) {
                // The machine cells are their machine's split primary panels; cell 15 the generic one.
                const BotKind kind = cell < 15 ? BotKind::allCases()[size_t(cell)] : BotKind(BotKind::wedge);
                node = atlases.panel(kind, key, outline, cell < 15);
            } else {
                node = atlases.hardwareFace(Hardware(cell), BotKind::wedge, key, outline);
            }
            scene->addChild(node);
            centres.push_back(outline.boundingBox().center());
        }
    }
    const Bitmap image = renderer.snapshot(*scene, width, height);
    keep(image, "atlas-sheet.png");
    EXPECT_EQ(failures, "");
    EXPECT_TRUE(log.empty());
    // Every piece covers its outline's centre; the gaps between them stay the background.
    for (Point c : centres)
        EXPECT_EQ(image.at(int(c.x), int(c.y)).a, 255);
    // x = 130 lies between the plate, which ends at 128, and the circle, which starts at 142. The
    // background 0.10 and 0.12 come out as 26 and 31 of 255.
    const auto gap = image.at(130, height - 40);
    EXPECT_NEAR(gap.r, 26, 2);
    EXPECT_NEAR(gap.b, 31, 2);
}

TEST_F(SurfaceRender, MachinesWearTheirArmourAndSurface)
{
    constexpr double detail = 2.2;
    constexpr int columns = 5, spacing = 230;
    const int width = columns * spacing, height = 3 * spacing;
    auto scene = Scene::make({double(width), double(height)});
    scene->setBackgroundColor(Color::rgb(0.16, 0.17, 0.18));
    const auto& kinds = BotKind::allCases();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const BotKind kind = kinds[i];
        auto machine = Node::make();
        // Left to right, then top to bottom: machine 7 is in column 2 of row 1, at (575, 345).
        machine->setPosition(
            {(double(i % columns) + 0.5) * spacing, height - (double(i / columns) + 0.5) * spacing});
        // Turns of -0.3, 0 and 0.3 in rotation, so the lighting is drawn at different headings.
        machine->setZRotation(0.3 * (double(i % 3) - 1));
        scene->addChild(machine);
        // Must come before the hulls are gathered, as the fallback below looks up a panel that the
        // drawing made.
        MachineDrawing::draw(*machine, kind, detail, std::nullopt);

        // The surface layer over the first body hull (blueprints) or the body panel (the first five).
        auto surface = Node::make();
        surface->setName("surface-detail");
        surface->setZPosition(3.1);
        machine->addChild(surface);
        std::vector<Path> hulls;
        const auto& body = BotDamageGeometry::of(kind).healthyBodyHulls();
        const auto scale = platform::geometry::AffineTransform::scale(detail, detail);
        if (body && !body->empty()) {
            // Drops as many hulls from the end of the list as the blueprint has wheels, so those
            // get no surface. There must be at least as many hulls as wheels, because the count is
            // unsigned.
            const size_t count = body->size() - kind.blueprint()->wheels().size();
            for (size_t k = 0; k < count; ++k)
                hulls.push_back(ContactGeometry::path((*body)[k]).transformed(scale));
        } else if (auto panel = machine->childNode("//factory-armor-main")) {
            // The frame is measured on the machine as drawn, already at its detail, so only the
            // corner radius is multiplied.
            hulls.push_back(Path::roundedRect(panel->accumulatedFrame(*machine), 4 * detail));
        }
        // Stops before hulls[0] and subspan(1), which both need at least one hull.
        ASSERT_FALSE(hulls.empty()) << kind.rawValue();
        BotSurfaceArt::install(*surface, kind.rawValue(), hulls[0], detail, std::span(hulls).subspan(1));
        BotSurfaceArt::updateLighting(*machine, machine->zRotation());
        // Machines 0, 2 and 4 take finishes 0, 1 and 2, then it repeats; the odd ones keep the
        // look that install gave them.
        if (i % 2 == 0) BotSurfaceArt::applyFinish(*machine, BotSurfaceArt::finishes()[i / 2 % 3].id);
        // Health falls step by step through 0.92, 0.84, 0.76 and 0.68, as four hits in a row would
        // bring it down.
        for (int hit = 1; hit <= 4; ++hit)
            BotSurfaceArt::updateDamage(*machine, 1 - 0.08 * hit);
        for (const auto& lit : MetalFace::lightingNodes(*machine))
            if (auto* plate = lit->as<WorldLitPlate>()) plate->updateLighting();
        // Score the primary panel where the marks fell.
        if (auto strip = machine->childNodeAs<SpriteNode>("//ablative-*"))
            FactoryArmor::score(*strip, {0, 0});
    }
    const Bitmap image = renderer.snapshot(*scene, width, height);
    keep(image, "machines.png");
    EXPECT_EQ(failures, "");
}
