/*
 * Renders whole machine nodes, each alone in a transparent cell, and compares the pixels with the
 * machine's own geometry or with another render of it. Geometry is brought into points around the
 * machine's centre, and a signed distance to those outlines decides which pixels must be opaque
 * and which must be empty. The other tests compare renders before and after a change of state,
 * such as a flash, a shield or a lost wheel. The rigs are switched off for the whole suite, and
 * the last test writes a sheet for viewing.
 */
#include "../BotNodeTestSupport.hpp"
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Render/ShaderCache.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace clanktide;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::render::Renderer;
using platform::scene::Node;
using platform::scene::Scene;

namespace {

// Model units times `detail` give points, and points times `scale` give pixels: a length of 10 in
// the model is 15 points and 30 pixels.
constexpr double detail = 1.5;
constexpr double scale = 2;
// One machine's cell, points.
constexpr double cell = 200;

using Outline = std::vector<Point>;

double segmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment and not on the endless line. For p (13, 4)
    // and a segment from (0, 0) to (10, 0), t is cut from 1.3 to 1 and the distance is 5. A
    // segment of no length counts as the point a.
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool inside(Point p, const Outline& polygon)
{
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // Counts the edges crossed on the way towards larger x; an odd number means inside. The
        // first test passes only if the ends lie on different sides of p.y, so the division never
        // meets a level edge. In a square from 0 to 10, the point (5, 5) crosses only the edge at
        // x = 10.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Distance from a point to a filled polygon (0 inside), and how deep inside it lies.
double distanceTo(Point p, const Outline& polygon)
{
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < polygon.size(); ++i)
        d = std::min(d, segmentDistance(p, polygon[i], polygon[(i + 1) % polygon.size()]));
    // The sign tells the side: the centre of a 10 × 10 square gives -5, a point 3 outside an edge
    // gives 3. An empty outline gives infinity, so it never wins a minimum.
    return inside(p, polygon) ? -d : d;
}

Outline scaled(const Polygon& polygon)
{
    Outline out;
    for (Point p : polygon)
        out.push_back({p.x * detail, p.y * detail});
    return out;
}

// The body hulls (no wheels) and everything the machine may draw on: chassis, weapon, wheels.
struct Footprint {
    std::vector<Outline> body;
    std::vector<Outline> all;
};

Footprint footprintOf(const BotNode& node)
{
    Footprint f;
    const BotKind kind = node.kind();
    if (const BotBlueprint* b = kind.blueprint()) {
        // Takes the leading hulls and leaves out as many at the end as there are wheels, which
        // relies on the wheel hulls coming last. Six hulls and four wheels leave hulls 0 and 1.
        // Adding on the left avoids an unsigned subtraction that could wrap round.
        for (std::size_t i = 0; i + b->wheels().size() < b->hulls().size(); ++i)
            f.body.push_back(scaled(b->hulls()[i]));
    } else {
        for (const Polygon& hull : BotMaterial::hulls(kind, BotMaterial::HullSet::body))
            f.body.push_back(scaled(hull));
    }
    // These paths are already in the drawing's points, as are the tread rigs below, so they are
    // not scaled like the model polygons.
    for (const auto& path : node.chassisPaths())
        for (auto& outline : path.flattened())
            f.all.push_back(outline);
    for (const Polygon& weapon : BotMaterial::weapon(kind, node.weaponAngle))
        f.all.push_back(scaled(weapon));
    // Every drawn part of a blueprint; a legacy machine's collision hulls (kilnjaw's pods).
    if (const BotBlueprint* b = kind.blueprint()) {
        for (const BotPartSpec& part : b->parts())
            for (const Polygon& polygon : part.polygonsAt(node.weaponAngle))
                f.all.push_back(scaled(polygon));
    } else {
        for (const Polygon& hull : BotMaterial::hulls(kind, BotMaterial::HullSet::body))
            f.all.push_back(scaled(hull));
        // The weapon carrier's drawing beyond its cutting polygons (kilnjaw's drum, keel's disc).
        if (node.weaponSpin()) {
            const platform::geometry::Rect r = node.weaponSpin()->accumulatedFrame(node);
            f.all.push_back(
                {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}});
        }
    }
    for (const TreadRig& tread : node.treadRigs()) {
        const double r = tread.span / 2;
        const Point c = tread.center;
        // The whole square around the wheel is allowed, which is more generous than the round
        // wheel itself.
        f.all.push_back({{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}});
    }
    f.all.insert(f.all.end(), f.body.begin(), f.body.end());
    return f;
}

double alphaAt(const Bitmap& image, Point local)
{
    // Local coordinates have their origin at the middle of the cell, so (0, 0) is pixel (200,
    // 200). floor() matters just outside the image: -0.4 becomes -1 and is rejected, where a plain
    // cast would give 0. Points off the image count as transparent.
    const int x = int(std::floor((local.x + cell / 2) * scale)),
              y = int(std::floor((local.y + cell / 2) * scale));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    return image.at(x, y).a / 255.0;
}

class MachineSheet : public ::testing::Test {
protected:
    // The switch is shared by the whole process, so it is turned back on afterwards for the suites
    // that follow.
    static void SetUpTestSuite() { MachineRig::setRigsEnabled(false); }
    static void TearDownTestSuite() { MachineRig::setRigsEnabled(true); }

    MachineSheet()
    {
        renderer.shaders().setFailureHandler(
            [this](const platform::render::ShaderFailure& f) { failures += f.log; });
    }

    // The machine alone at the middle of a transparent cell.
    Bitmap render(const std::shared_ptr<BotNode>& node)
    {
        auto scene = Scene::make({cell, cell});
        scene->setBackgroundColor(Color::clear());
        // The node is taken out of its parent before and after, so one node can be rendered many
        // times with its state kept. Its position is left at the middle of the cell.
        node->removeFromParent();
        node->setPosition({cell / 2, cell / 2});
        scene->addChild(node);
        Bitmap image = renderer.snapshot(*scene, int(cell * scale), int(cell * scale), scale);
        node->removeFromParent();
        return image;
    }

    static std::shared_ptr<BotNode> machine(BotKind kind, bool player = true)
    {
        // Places the node where render() will put it, then resets the motion and advances by zero
        // seconds, so that it is updated without any time passing.
        auto node = BotNode::make(kind, detail, player);
        node->setPosition({cell / 2, cell / 2});
        node->resetVisualMotion();
        node->advance(0);
        return node;
    }

    Renderer renderer;
    std::string failures;
};

double meanDifference(const Bitmap& a, const Bitmap& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
        }
    // Scaled to run from 0 to 1: a full difference in one of the four channels over the whole
    // image gives 0.25. Both images must be the same size, since b is read at a's coordinates.
    return sum / (4.0 * 255 * a.width() * a.height());
}

int largestChannelDifference(const Bitmap& a, const Bitmap& b)
{
    // Finds a difference in even a single pixel, which a mean over the cell would hide. Zero means
    // that the renders are identical.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            most = std::max(
                {most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return most;
}

} // namespace

TEST_F(MachineSheet, EachMachineFillsItsBodyAndDrawsNothingFarFromIt)
{
    std::vector<Bitmap> renders;
    for (BotKind kind : BotKind::allCases()) {
        SCOPED_TRACE(std::string(kind.rawValue()));
        auto node = machine(kind);
        const Bitmap image = render(node);
        const Footprint footprint = footprintOf(*node);
        int insideSamples = 0, insideOpaque = 0, farPixels = 0, farOpaque = 0;
        // Every other pixel: one sample per point.
        for (int py = 0; py < image.height(); py += 2)
            for (int px = 0; px < image.width(); px += 2) {
                // The centre of the pixel, in points from the middle of the cell: pixel 200 gives
                // 200.5 / 2 - 100 = 0.25.
                const Point local{(px + 0.5) / scale - cell / 2, (py + 0.5) / scale - cell / 2};
                const double a = image.at(px, py).a / 255.0;
                double body = std::numeric_limits<double>::infinity();
                for (const Outline& hull : footprint.body)
                    body = std::min(body, distanceTo(local, hull));
                // At least 1.5 points deep in some hull, so softened edges are not sampled. Such a
                // pixel is settled here and is not looked at as a far one.
                if (body <= -1.5) {
                    ++insideSamples;
                    insideOpaque += a >= 0.9;
                    continue;
                }
                double near = std::numeric_limits<double>::infinity();
                for (const Outline& outline : footprint.all)
                    near = std::min(near, distanceTo(local, outline));
                // Pixels between the two limits are not judged, which leaves room for outlines and
                // small details over the edge.
                if (near > 6) {
                    ++farPixels;
                    farOpaque += a >= 0.9;
                }
            }
        // Without enough samples the share below would prove nothing; with none at all it would
        // pass as 0 ≥ 0.
        ASSERT_GT(insideSamples, 100);
        EXPECT_GE(insideOpaque, 0.97 * insideSamples);
        EXPECT_LE(farOpaque, 0.01 * farPixels);
        renders.push_back(image);
    }
    // Every machine looks like itself: the closest two differ by a mean of 0.02 of the channel
    // range over the whole cell (the data gives about 0.05 for the closest pair).
    double closest = 1;
    // Compares each pair once, which for fifteen machines is 105 comparisons. `closest` starts at
    // 1, the largest mean difference possible.
    for (std::size_t i = 0; i < renders.size(); ++i)
        for (std::size_t j = i + 1; j < renders.size(); ++j)
            closest = std::min(closest, meanDifference(renders[i], renders[j]));
    std::printf("closest pair of machine renders: mean difference %.4f\n", closest);
    EXPECT_GT(closest, 0.02);
    EXPECT_EQ(failures, "");
}

TEST_F(MachineSheet, TeamColoursComeFromTheMachineNotTheSide)
{
    for (BotKind kind : BotKind::allCases())
        EXPECT_EQ(largestChannelDifference(render(machine(kind, true)), render(machine(kind, false))), 0)
            << kind.rawValue();
    // The identity tabs: kilnjaw's light and neutral like the player's colour, slagbar's red.
    for (auto [kind, token] : {std::pair{BotKind{BotKind::kilnjaw}, Palette::player()},
                               std::pair{BotKind{BotKind::slagbar}, Palette::enemy()}}) {
        auto node = machine(kind);
        auto tab = node->childNodeAs<platform::scene::ShapeNode>("//identity-tab");
        ASSERT_NE(tab, nullptr) << kind.rawValue();
        EXPECT_EQ(tab->fillColor(), token.withAlpha(0.6));
        const Bitmap image = render(node);
        // The middle of the tab is found in the tab's own space and converted to the machine's,
        // because the tab may sit at any depth in the tree.
        const Point c = tab->path().boundingBox().center();
        const Point at = tab->convertPointTo(c, *node);
        const auto p = image.at(int((at.x + cell / 2) * scale), int((at.y + cell / 2) * scale));
        const double r = p.r / 255.0, b = p.b / 255.0;
        // The tab is partly transparent and what lies beneath tints it, so the render is checked
        // for its kind of colour and not for an exact value. Neutral means red and blue within
        // 0.12 of each other; red means a lead of more than 0.2, about 51 of 255 steps.
        if (kind == BotKind::kilnjaw) {
            EXPECT_NEAR(r, b, 0.12);
            EXPECT_GT(r, 0.55);
        } else {
            EXPECT_GT(r - b, 0.2);
        }
    }
}

TEST_F(MachineSheet, FlashShieldAndDetachedWheel)
{
    auto node = machine(BotKind::slagbar);
    const Bitmap base = render(node);
    node->setPosition({cell / 2, cell / 2});
    // The hit point is given in the cell's coordinates, not the machine's: (100, 90) is local (0,
    // -10), the spot measured below.
    node->showHitFlash(Point{cell / 2, cell / 2 - 10}, std::nullopt, 10, std::nullopt);
    const Bitmap flashed = render(node);
    auto brightness = [](const Bitmap& image, Point local) {
        const auto p = image.at(int((local.x + cell / 2) * scale), int((local.y + cell / 2) * scale));
        return p.r + p.g + p.b;
    };
    // Brightness is a sum of three channels, up to 765. The point that was hit must gain more than
    // 60, while a spot further off need only be brighter.
    EXPECT_GT(brightness(flashed, {0, -10}), brightness(base, {0, -10}) + 60);
    EXPECT_GT(brightness(flashed, {-10, 5}), brightness(base, {-10, 5}));
    // After 0.3 seconds the flash must be gone; one step in a channel is allowed for rounding.
    node->advance(0.3);
    EXPECT_LE(largestChannelDifference(render(node), base), 1);

    // Advancing by zero lets the node take up the new shield state without using any of it up. The
    // shield is cleared the same way afterwards, or its glow would spoil the wheel comparison.
    node->resources.shieldRemaining = 1;
    node->advance(0);
    const Bitmap shielded = render(node);
    int bluish = 0;
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x) {
            const auto p = shielded.at(x, y), q = base.at(x, y);
            bluish += p.b - q.b > 30 && p.b >= p.r;
        }
    EXPECT_GT(bluish, 100);
    node->resources.shieldRemaining = 0;
    node->advance(0);

    // A wheel comes off: what stood of it outside the body clears.
    CombatantSystemsSnapshot s = botnode_test::snapshotOf(*node);
    s.wheels[0].condition = WheelCondition::detached;
    node->applyMechanics(s, 1);
    const Bitmap detached = render(node);
    const TreadRig& tread = node->treadRigs()[0];
    const Footprint footprint = footprintOf(*node);
    int wheelPixels = 0, cleared = 0;
    // Half a point is one pixel at this scale, so the wheel's square is walked pixel by pixel. The
    // test takes wheel 0 of the snapshot and tread rig 0 to be the same wheel.
    for (double y = -tread.span / 2; y <= tread.span / 2; y += 0.5)
        for (double x = -tread.span / 2; x <= tread.span / 2; x += 0.5) {
            const Point local{tread.center.x + x, tread.center.y + y};
            if (std::hypot(x, y) > tread.span / 2 - 1) continue;
            double body = std::numeric_limits<double>::infinity();
            for (const Outline& hull : footprint.body)
                body = std::min(body, distanceTo(local, hull));
            // Only points that were opaque before and lie at least 4 points outside the body
            // count. Nearer ones may still be covered by the body's drawing after the wheel has
            // gone.
            if (body < 4 || alphaAt(base, local) < 0.9) continue;
            ++wheelPixels;
            cleared += alphaAt(detached, local) < 0.5;
        }
    // Makes sure that enough of the wheel stood clear of the body for the 90% below to mean
    // something.
    ASSERT_GT(wheelPixels, 20);
    EXPECT_GE(cleared, 0.9 * wheelPixels);
    EXPECT_EQ(failures, "");
}

// The fifteen as the player sees them, at heading 0 and again at 2π/3, written for a person to
// look at (not compared against anything).
TEST_F(MachineSheet, WritesTheSheet)
{
    auto scene = Scene::make({cell * 5, cell * 6});
    scene->setBackgroundColor(Palette::graphite());
    for (int set = 0; set < 2; ++set)
        for (BotKind kind : BotKind::allCases()) {
            const int i = int(kind.index());
            auto node = BotNode::make(kind, detail, true);
            // The first set fills the upper three rows and the second the lower three. Index 7
            // stands at (500, 900) in the first and at (500, 300) in the second. Place and heading
            // are set before the reset and advance(0), so the update sees the final pose.
            node->setPosition({cell * (i % 5 + 0.5), cell * (5 - set * 3 - i / 5 + 0.5)});
            node->setZRotation(set ? 2 * std::numbers::pi / 3 : 0);
            node->resetVisualMotion();
            node->advance(0);
            scene->addChild(node);
        }
    const std::string path = (std::filesystem::current_path() / "machines-sheet.png").string();
    platform::graphics::writePng(renderer.snapshot(*scene, int(cell * 5), int(cell * 6)), path);
    std::printf("machines sheet: %s\n", path.c_str());
    EXPECT_EQ(failures, "");
}
