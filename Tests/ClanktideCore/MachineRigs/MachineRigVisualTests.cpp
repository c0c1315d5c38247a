#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/ModelRig.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "FactoryAtlas/AtlasPainter.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/Scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

// Every machine's rig rendered as the arena shows it, written to PNG for a look, and checked against
// the machine's own 2-D footprint.

using namespace clanktide;
using platform::geometry::Rect;
using platform::graphics::Bitmap;

namespace {

constexpr double pi = std::numbers::pi;
const std::filesystem::path outputFolder = std::filesystem::path(CLANKTIDE_TEST_OUTPUT) / "rigs";

void useQuality(GraphicsQuality quality)
{
    RigServices s = RigServices::standard(CLANKTIDE_RIG_WORKSHOP);
    s.quality = [quality] { return quality; };
    ModelRig::setServices(s);
}

// Where a machine-frame ground point lands in a square render of the camera's 156 units.
struct Projection {
    int size;
    double heading;
    std::pair<double, double> pixel(double x, double y, double height = 0) const
    {
        const double c = std::cos(heading), s = std::sin(heading);
        const double wx = x * c - y * s, wy = x * s + y * c;
        const double up = (120 * height + 170 * wy) / std::hypot(170.0, 120.0);
        return {(wx / 78 * 0.5 + 0.5) * size, (up / 78 * 0.5 + 0.5) * size};
    }
};

bool inside(const Polygon& polygon, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto& a = polygon[i];
        const auto& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The share of the footprint's pixels the silhouette covers.
double footprintCoverage(const Bitmap& image, BotKind kind, double heading)
{
    const PolygonList& hulls = BotMaterial::hulls(kind, BotMaterial::HullSet::body);
    const double c = std::cos(-heading), s = std::sin(-heading);
    int inFootprint = 0, covered = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            // Back from the pixel's centre to the ground, then into the machine frame.
            const double wx = ((px + 0.5) / image.width() * 2 - 1) * 78;
            const double wy = ((py + 0.5) / image.height() * 2 - 1) * 78 * std::hypot(170.0, 120.0) / 170;
            const double x = wx * c - wy * s, y = wx * s + wy * c;
            bool hit = false;
            for (const Polygon& hull : hulls)
                hit |= inside(hull, x, y);
            if (!hit) continue;
            ++inFootprint;
            covered += image.at(px, py).a >= 128;
        }
    return inFootprint ? double(covered) / inFootprint : 0;
}

double luminance(platform::graphics::Pixel p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255; }

// Mean brightness of the left and right thirds, and the median over all (the walls' shade aside).
struct Thirds {
    double left = 0, right = 0, median = 0;
};

// The tone of the machine's own armour in its drawing (its atlas cell), sRGB.
platform::graphics::Color armorTone(BotKind kind)
{
    return factoryatlas::baseColor(factoryatlas::Sheet::armor, int(kind.index()));
}

double luminance(platform::graphics::Color c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

glm::vec3 linear(platform::graphics::Color c)
{
    return {platform::render::linearFromSrgb(c.red), platform::render::linearFromSrgb(c.green),
            platform::render::linearFromSrgb(c.blue)};
}

// The brightness of the paint of one tone: pixels that go dark when that paint is multiplied by
// black (a machine's own armour and its generic panels are painted in two tones).
Thirds paintBrightness(ModelRig& rig, platform::graphics::Color tone, const Bitmap& image)
{
    for (const auto& m : rig.paint())
        if (glm::length(m->baseColor - linear(tone)) < 1e-3f) m->multiply = glm::vec3(0);
    rig.damage({"no-such-component"}, 1); // a change of state: the next pose renders
    rig.pose(rig.model()->euler.y, 0, 0, 0, 0, true);
    const Bitmap dark = platform::render::Renderer3D::shared().readBack(rig.output());
    for (const auto& m : rig.paint())
        m->multiply = glm::vec3(1);
    rig.damage({}, 1);
    auto isPaint = [&](int x, int y) {
        return image.at(x, y).a == 255 && luminance(image.at(x, y)) > luminance(dark.at(x, y)) + 0.05;
    };
    int lo = image.width(), hi = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isPaint(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
    const double third = (hi - lo + 1) / 3.0;
    double sums[3] = {};
    int counts[3] = {};
    std::vector<double> all;
    for (int y = 0; y < image.height(); ++y)
        for (int x = lo; x <= hi; ++x) {
            if (!isPaint(x, y)) continue;
            const double l = luminance(image.at(x, y));
            const int part = std::min(2, int((x - lo) / third));
            sums[part] += l;
            ++counts[part];
            all.push_back(l);
        }
    if (all.empty()) return {};
    std::nth_element(all.begin(), all.begin() + long(all.size() / 2), all.end());
    return {sums[0] / std::max(counts[0], 1), sums[2] / std::max(counts[2], 1), all[all.size() / 2]};
}

int differingPixels(const Bitmap& a, const Bitmap& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !(a.at(x, y) == b.at(x, y));
    return n;
}

Bitmap render(ModelRig& rig, double heading, double phase = 0, double cycle = 0)
{
    rig.pose(heading, phase, cycle, 0, 0, true);
    return platform::render::Renderer3D::shared().readBack(rig.output());
}

// The box of a bitmap's pixels with at least `alpha`, in points about its centre: `width` × `height`
// points across the whole bitmap (y up, row 0 at the bottom).
Rect opaqueBox(const Bitmap& image, int alpha, double width, double height)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.at(x, y).a >= alpha)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return {};
    const double sx = width / image.width(), sy = height / image.height();
    return {x0 * sx - width / 2, y0 * sy - height / 2, (x1 - x0 + 1) * sx, (y1 - y0 + 1) * sy};
}

// The 2-D drawing's opaque box at heading 0, points about the machine's centre.
Rect drawingBox(platform::render::Renderer& renderer, BotKind kind, double units)
{
    constexpr double cell = 200, scale = 2;
    MachineRig::setRigsEnabled(false);
    auto node = BotNode::make(kind, units, true);
    MachineRig::setRigsEnabled(true);
    auto scene = platform::scene::Scene::make({cell, cell});
    scene->setBackgroundColor(platform::graphics::Color::clear());
    node->setPosition({cell / 2, cell / 2});
    node->resetVisualMotion();
    node->advance(0);
    scene->addChild(node);
    return opaqueBox(renderer.snapshot(*scene, int(cell * scale), int(cell * scale), scale), 230, cell, cell);
}

// How high the model reaches above the ground, model units.
double modelHeight(const ModelRig& rig)
{
    double top = 0;
    std::as_const(*rig.model()).forEachDescendant([&](const platform::render::Node3D& n) {
        if (!n.mesh) return;
        for (const auto& v : n.mesh->vertices())
            top = std::max(top, double(n.convertToScene(v.position).y));
    });
    return top;
}

class MachineRigVisual : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(outputFolder); }
    void TearDown() override { ModelRig::setServices(std::nullopt); }
};

} // namespace

TEST_F(MachineRigVisual, EveryMachineMatchesItsFootprint)
{
    useQuality(GraphicsQuality::balanced);
    platform::render::Renderer renderer;
    constexpr double units = 1.5;
    for (BotKind kind : BotKind::allCases()) {
        const std::string id(kind.rawValue());
        SCOPED_TRACE(id);
        auto rig = ModelRig::make(kind, units);
        ASSERT_NE(rig, nullptr);
        const Bitmap front = render(*rig, 0);
        platform::graphics::writePng(front, (outputFolder / (id + ".png")).string());
        EXPECT_GE(footprintCoverage(front, kind, 0), 0.85);
        const Bitmap turned = render(*rig, pi / 2);
        EXPECT_GE(footprintCoverage(turned, kind, pi / 2), 0.85)
            << "the model turns the way the machine does";
        render(*rig, 0);
        EXPECT_EQ(front.at(0, 0).a, 0) << "the background stays transparent";

        // Nothing stands beyond the drawing but what the camera's tilt lifts up the screen.
        const Rect drawn = drawingBox(renderer, kind, units);
        const Rect shown = opaqueBox(front, 128, 156 * units, 156 * units * std::hypot(170.0, 120.0) / 170);
        const double lifted = modelHeight(*rig) * 120 / 170 * units, margin = 4;
        EXPECT_GE(shown.minX(), drawn.minX() - margin);
        EXPECT_LE(shown.maxX(), drawn.maxX() + margin);
        EXPECT_GE(shown.minY(), drawn.minY() - margin);
        EXPECT_LE(shown.maxY(), drawn.maxY() + lifted + margin);

        // The paint reads about as bright as the drawing's armour of the same machine.
        const Thirds light = paintBrightness(*rig, armorTone(kind), front);
        const double target = luminance(armorTone(kind));
        std::printf("%-10s paint %.3f drawing %.3f\n", id.c_str(), light.median, target);
        EXPECT_NEAR(light.median, target, 0.12);
    }
    useQuality(GraphicsQuality::high);
    platform::graphics::writePng(render(*ModelRig::make(BotKind::compass, 1.5), 0.4),
                                 (outputFolder / "compass-high.png").string());
    platform::graphics::writePng(render(*ModelRig::make(BotKind::sawbridge, 3), 0.4),
                                 (outputFolder / "sawbridge-garage.png").string());
}

// Flat tops read alike from left to right: for an upward face the fill light's pull to the right
// nearly balances the key's to the left. A round hull's walls turn to the key on the left and away
// from both lights on the right, so there the key shows, whichever way the machine faces.
TEST_F(MachineRigVisual, TheKeyLightsTheLeftOfARoundHull)
{
    useQuality(GraphicsQuality::balanced);
    auto rig = ModelRig::make(BotKind::brasscap, 1.5);
    const platform::graphics::Color shell = factoryatlas::baseColor(factoryatlas::Sheet::armor, 15);
    for (double heading : {0.0, pi / 2, pi}) {
        SCOPED_TRACE(heading);
        const Bitmap image = render(*rig, heading);
        const Thirds light = paintBrightness(*rig, shell, image);
        EXPECT_GT(light.left, light.right + 0.015);
    }
}

TEST_F(MachineRigVisual, DetachingAWheelClearsOnlyThatWheel)
{
    useQuality(GraphicsQuality::performance);
    const BotKind kind = BotKind::rivet;
    auto rig = ModelRig::make(kind, 1.5);
    const Bitmap whole = render(*rig, 0);
    const auto& wheel = BotDriveGeometry::of(kind).wheels().front();
    rig->damage({wheel.id}, 1);
    const Bitmap without = render(*rig, 0);
    const Projection projection{whole.width(), 0};
    const double r = wheel.rollingRadius, margin = 8;
    auto [x0, y0] = projection.pixel(wheel.center.x - r - margin, wheel.center.y - r - margin);
    auto [x1, y1] =
        projection.pixel(wheel.center.x + r + margin, wheel.center.y + r + margin, 2 * r + margin);
    int cleared = 0, outside = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const bool near = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (!(whole.at(x, y) == without.at(x, y))) outside += !near;
            cleared += near && whole.at(x, y).a == 255 && without.at(x, y).a == 0;
        }
    EXPECT_GT(cleared, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(MachineRigVisual, WeaponsMoveWhereTheDrawingsDo)
{
    useQuality(GraphicsQuality::performance);
    auto spinner = ModelRig::make(BotKind::slagbar, 1.5);
    const Bitmap rest = render(*spinner, 0, 0), turned = render(*spinner, 0, pi / 3);
    EXPECT_GT(differingPixels(rest, turned), 200);
    // The bar turns towards +y, as the drawing's does: after π/3 its end stands where nothing stood.
    const Projection projection{rest.width(), 0};
    const auto [ex, ey] = projection.pixel(28 * std::cos(pi / 3), 28 * std::sin(pi / 3), 12.5);
    EXPECT_EQ(turned.at(int(ex), int(ey)).a, 255);
    EXPECT_FALSE(rest.at(int(ex), int(ey)) == turned.at(int(ex), int(ey)));

    auto jaws = ModelRig::make(BotKind::mandible, 1.5);
    EXPECT_GT(differingPixels(render(*jaws, 0, 0, 0), render(*jaws, 0, 0.5, 0.5)), 100);
}
