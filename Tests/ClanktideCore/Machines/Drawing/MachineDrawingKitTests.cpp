/*
 * Checks the building blocks of MachineDrawing one at a time: outline, rivet, chip, weapon trail,
 * both kinds of wheel, damage mark and key text. A Kit supplies an empty root and a live
 * MachineDrawing; a test calls one helper, then reads the nodes added to the root and the handles
 * collected in drawn(). The helpers differ in whether they scale their input: some multiply
 * positions by the detail, others take lengths that are scaled already. The last tests cover whole
 * machines, the stops on bad input, and the shared MetalFace::pointScale(), which a drawing
 * changes while it lives.
 */
#include "ClanktideCore/Machines/Drawing/DrawingTestSupport.hpp"
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using drawing_test::expectRect;
using drawing_test::found;
using drawing_test::plateOutline;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::LineJoin;
using platform::scene::Node;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr double pi = std::numbers::pi;

// The root is declared first because drawing is constructed from *root, and members are destroyed
// in reverse, so the drawing goes before the tree it draws into. The constructor alone adds no
// nodes, which lets tests count children from zero.
struct Kit {
    std::shared_ptr<Node> root = Node::make();
    MachineDrawing drawing;
    explicit Kit(BotKind kind, double detail = 1.5) : drawing(*root, kind, detail, std::nullopt) {}
};

// Compares with a tolerance because the expected values come out of arithmetic such as withAlpha
// and darkened.
void expectColor(Color got, Color want)
{
    EXPECT_NEAR(got.red, want.red, 1e-9);
    EXPECT_NEAR(got.green, want.green, 1e-9);
    EXPECT_NEAR(got.blue, want.blue, 1e-9);
    EXPECT_NEAR(got.alpha, want.alpha, 1e-9);
}

} // namespace

TEST(MachineDrawingKit, OutlineAndIdentityTab)
{
    // A regular hexagon of radius 34 with a corner at the top: s is 34 * cos 30°, and 17 is 34 *
    // sin 30°.
    constexpr double s = 29.444863728670914;
    const Point hexagon[] = {{0, 34}, {-s, 17}, {-s, -17}, {0, -34}, {s, -17}, {s, 17}};
    // The rounded rectangle lies away from the origin, so a tab placed from the origin instead of
    // the path's box would fail.
    const Path paths[] = {Path::rect({-28, -28, 56, 56}), Path::polygon(hexagon),
                          Path::roundedRect({100, 40, 30, 20}, 4)};
    // The two details fall on either side of the line width's floor: 0.8 * 0.5 = 0.4 is raised to
    // 0.6, while 0.8 * 1.5 = 1.2 stands.
    for (double d : {0.5, 1.5})
        for (const Path& path : paths) {
            Kit kit(BotKind::wedge, d);
            kit.drawing.addOutline(path, Palette::player(), 6, "hull");
            ASSERT_EQ(kit.root->children().size(), 2u);
            auto outline = kit.root->children()[0]->as<ShapeNode>();
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->name(), "hull");
            // The path is used as given, without scaling, so callers pass it in detailed units.
            // The tab's size and offset below do scale with d.
            EXPECT_EQ(outline->path(), path);
            EXPECT_EQ(outline->fillColor(), Color::clear());
            EXPECT_EQ(outline->strokeColor(), Palette::steel().darkened(0.65));
            EXPECT_DOUBLE_EQ(outline->lineWidth(), std::max(0.8 * d, 0.6));
            EXPECT_EQ(outline->glowWidth(), 0);
            EXPECT_EQ(outline->lineJoin(), LineJoin::round);
            EXPECT_TRUE(outline->isAntialiased());
            EXPECT_EQ(outline->zPosition(), 6);

            auto tab = kit.root->children()[1]->as<ShapeNode>();
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->name(), "identity-tab");
            Rect box = path.boundingBox();
            // The tab is centred across the box and starts 6 units above its bottom edge. For the
            // square at 1.5 that is {-6, -19, 12, 3}; for the rounded rectangle it is {109, 49,
            // 12, 3}.
            expectRect(tab->path().boundingBox(), {box.midX() - 4 * d, box.minY() + 6 * d, 8 * d, 2 * d});
            expectColor(tab->fillColor(), Palette::player().withAlpha(0.6));
            EXPECT_FALSE(tab->isStroked());
            EXPECT_DOUBLE_EQ(tab->zPosition(), 6.1);
        }
}

// Both helpers return a node and leave adding it to the caller, so a part can go under any parent.
// They scale the point they are given but store it differently: the rivet in its node position,
// the chip in its path.
TEST(MachineDrawingKit, RivetAndChipAreHandedBackNotAdded)
{
    const double d = 1.5;
    Kit kit(BotKind::kilnjaw, d);
    auto rivet = kit.drawing.rivet({-10, -8}, Palette::titanium(), 5);
    auto chip = kit.drawing.chip({12, -6}, Palette::titaniumUnder(), 5);
    EXPECT_TRUE(kit.root->children().empty());

    EXPECT_EQ(rivet->position(), (Point{-15, -12}));
    EXPECT_EQ(rivet->zPosition(), 5);
    ASSERT_EQ(rivet->children().size(), 3u);
    struct Circle {
        double radius;
        Point center;
        Color fill;
        double z;
    };
    // From bottom to top: a dark spot to the lower right, the body, and a highlight to the upper
    // left. The spot's centre is about 1.84 units out, so it shows beyond the body's radius of
    // 1.7, while the highlight reaches about 1.45 and stays within it.
    const Circle circles[] = {{0.7 * d, {1.2 * d, -1.4 * d}, Color::rgb(0, 0, 0, 0.4), 0},
                              {1.7 * d, {0, 0}, Palette::titanium().darkened(0.85), 1},
                              {0.6 * d, {-0.6 * d, 0.6 * d}, Color::rgb(1, 1, 1, 0.7), 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto circle = rivet->children()[i]->as<ShapeNode>();
        ASSERT_NE(circle, nullptr);
        const Circle& want = circles[i];
        expectRect(circle->path().boundingBox(), {want.center.x - want.radius, want.center.y - want.radius,
                                                  2 * want.radius, 2 * want.radius});
        expectColor(circle->fillColor(), want.fill);
        EXPECT_FALSE(circle->isStroked());
        EXPECT_EQ(circle->zPosition(), want.z);
    }

    // {12, -6} at detail 1.5. The other corners come to {27, -6.75} and {21, -1.5}.
    const Point p{18, -9};
    const Point corners[] = {p, {p.x + 6 * d, p.y + 1.5 * d}, {p.x + 2 * d, p.y + 5 * d}};
    EXPECT_EQ(chip->path(), Path::polygon(corners));
    EXPECT_EQ(chip->fillColor(), Palette::titaniumUnder());
    EXPECT_FALSE(chip->isStroked());
    EXPECT_EQ(chip->zPosition(), 5);
}

// The trail goes into the tree hidden, and the weaponTrail handle is that same node, so whoever
// holds the handle can show it without a search. Path and position are taken as they are: {0, -51}
// is keel's {0, -34} already multiplied by 1.5.
TEST(MachineDrawingKit, WeaponTrailIsAddedHidden)
{
    Kit kit(BotKind::keel, 1.5);
    Path path = Path::rect({-3, 0, 6, 10});
    kit.drawing.addWeaponTrail(path, {0, -51}, 3.9);
    auto trail = found<ShapeNode>(*kit.root, "accepted-phase-trail");
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(kit.drawing.drawn().weaponTrail, trail);
    EXPECT_EQ(trail->path(), path);
    EXPECT_EQ(trail->fillColor(), Color::clear());
    expectColor(trail->strokeColor(), Color::grey(0.88, 0.7));
    EXPECT_DOUBLE_EQ(trail->lineWidth(), 1.2);
    EXPECT_EQ(trail->position(), (Point{0, -51}));
    EXPECT_DOUBLE_EQ(trail->zPosition(), 3.9);
    EXPECT_TRUE(trail->isHidden());
}

TEST(MachineDrawingKit, LegacyWheel)
{
    // A wheel of 30 at detail 1.5, then a small one at a small detail, where the floors hold.
    struct Case {
        double detail;
        double diameter;
    };
    for (Case c : {Case{1.5, 30}, Case{0.2, 4}}) {
        // D and the centre reach addWheel in detailed units, while strokes and small offsets scale
        // with d. In the small case r is 2 and every floor below applies.
        const double d = c.detail, D = c.diameter, r = D / 2;
        Kit kit(BotKind::slagbar, d);
        kit.drawing.addWheel(D, {-30, 12});
        const DrawnMachine& drawn = kit.drawing.drawn();

        auto light = found(*kit.root, "wheel-light");
        auto wheel = found(*kit.root, "wheel");
        ASSERT_TRUE(light && wheel);
        ASSERT_EQ(kit.root->children().size(), 2u);
        EXPECT_EQ(kit.root->children()[0], light);
        EXPECT_EQ(light->zPosition(), 0);
        EXPECT_EQ(wheel->zPosition(), 1);
        EXPECT_EQ(light->position(), (Point{-30, 12}));
        EXPECT_EQ(wheel->position(), (Point{-30, 12}));
        // The light host, not the wheel, is the node handed back in screenHosts. It is a separate
        // sibling at z 0, beneath the wheel at 1.
        ASSERT_EQ(drawn.screenHosts.size(), 1u);
        EXPECT_EQ(drawn.screenHosts[0], light);

        // The light host: contact shadow, then the rim arc of the upper-left quarter.
        ASSERT_EQ(light->children().size(), 2u);
        auto shadow = light->children()[0]->as<SpriteNode>();
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->position(), (Point{2 * d, -3 * d}));
        EXPECT_EQ(shadow->anchorPoint(), (Point{0.5, 0.5}));
        auto rim = light->children()[1]->as<ShapeNode>();
        ASSERT_NE(rim, nullptr);
        // 15 - 1.6 = 13.4 for the large wheel. For the small one 2 - 1.6 = 0.4 is raised to 1,
        // which keeps the arc from shrinking to nothing.
        const double arcRadius = std::max(r - 1.6, 1.0);
        // A box running left from 0 and up from 0 is what makes this the upper-left quarter. The
        // tolerance is looser than elsewhere.
        expectRect(rim->path().boundingBox(), {-arcRadius, 0, arcRadius, arcRadius}, 1e-6);
        EXPECT_DOUBLE_EQ(rim->lineWidth(), std::max(2 * d, 1.5));
        EXPECT_EQ(rim->strokeColor(), Palette::tireArc());
        EXPECT_EQ(rim->zPosition(), 1);

        // Tyre, tread crop, hub, in that order.
        ASSERT_EQ(wheel->children().size(), 3u);
        auto tyre = wheel->children()[0]->as<ShapeNode>();
        ASSERT_NE(tyre, nullptr);
        // 2.25 for the large wheel; 0.3 raised to 1 for the small one.
        const double tyreLine = std::max(1.5 * d, 1.0);
        EXPECT_DOUBLE_EQ(tyre->lineWidth(), tyreLine);
        EXPECT_EQ(tyre->fillColor(), Palette::tire());
        ASSERT_EQ(tyre->children().size(), 1u);
        auto face = tyre->children()[0]->as<SpriteNode>();
        ASSERT_NE(face, nullptr);
        EXPECT_NEAR(face->size().width, D, 1e-9);

        auto crop = wheel->childNodeAs<CropNode>("wheel-tread-crop");
        ASSERT_NE(crop, nullptr);
        EXPECT_DOUBLE_EQ(crop->zPosition(), 0.01);
        auto ring = std::dynamic_pointer_cast<ShapeNode>(crop->maskNode());
        ASSERT_NE(ring, nullptr);
        // The tread shows between the hub and the inner edge of the tyre's stroke: 5.175 to 13.875
        // for the large wheel, 0.69 to 1.5 for the small one. The probes below sit 3% off each
        // edge, so they do not depend on how a point exactly on the curve is judged.
        const double inner = 0.32 * r + 0.25 * d, outer = r - tyreLine / 2;
        EXPECT_FALSE(ring->path().contains({0, 0}));
        EXPECT_FALSE(ring->path().contains({inner * 0.97, 0}));
        EXPECT_TRUE(ring->path().contains({(inner + outer) / 2, 0}));
        EXPECT_FALSE(ring->path().contains({0, outer * 1.03}));
        EXPECT_NEAR(ring->path().boundingBox().width(), 2 * outer, 1e-9);

        ASSERT_EQ(drawn.treadRigs.size(), 1u);
        const TreadRig& rig = drawn.treadRigs[0];
        ASSERT_EQ(rig.stripes.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const auto& stripe = rig.stripes[i];
            EXPECT_EQ(stripe->name(), "wheel-tread-stripe-" + std::to_string(i));
            EXPECT_EQ(stripe->parent(), crop.get());
            // Stripes are D / 8 apart starting at the bottom edge: -15, -11.25 and so on up to
            // 11.25 for the large wheel. None sits at +15, which is a whole span from the first
            // stripe and would repeat it.
            EXPECT_DOUBLE_EQ(stripe->position().y, D * i / 8 - r);
            EXPECT_EQ(stripe->position().x, 0);
            EXPECT_DOUBLE_EQ(stripe->size().width, D);
            // 1.05 for the large wheel; 0.14 raised to 0.6 for the small one.
            EXPECT_DOUBLE_EQ(stripe->size().height, std::max(0.7 * d, 0.6));
            EXPECT_EQ(stripe->color(), Color::grey(0.24));
        }
        EXPECT_DOUBLE_EQ(rig.stripes.front()->position().y, -D / 2);
        EXPECT_DOUBLE_EQ(rig.stripes.back()->position().y, 3 * D / 8);

        auto hub = wheel->childNodeAs<ShapeNode>("wheel-hub");
        ASSERT_NE(hub, nullptr);
        expectRect(hub->path().boundingBox(), {-0.32 * r, -0.32 * r, 0.64 * r, 0.64 * r});
        EXPECT_EQ(hub->fillColor(), Palette::steel().darkened(0.55));
        ASSERT_EQ(hub->children().size(), 2u);
        auto dome = hub->children()[0]->as<WorldLitPlate>();
        ASSERT_NE(dome, nullptr);
        EXPECT_EQ(dome->zPosition(), 1);
        // The lit dome has the same outline as the hub beneath it, read back through the mask of
        // the plate's outer crop.
        expectRect(plateOutline(*dome), {-0.32 * r, -0.32 * r, 0.64 * r, 0.64 * r});
        auto pin = hub->children()[1]->as<ShapeNode>();
        ASSERT_NE(pin, nullptr);
        expectRect(pin->path().boundingBox(), {-0.1 * r, -0.1 * r, 0.2 * r, 0.2 * r});
        EXPECT_EQ(pin->fillColor(), Palette::barDark());
        EXPECT_EQ(pin->zPosition(), 2);

        // Wheel ids are the kind's name and a number counted from zero in the order wheels are
        // added.
        EXPECT_EQ(rig.id, "slagbar.wheel.0");
        // Both siblings belong to the rig, wheel first. Leaving out the light host would separate
        // the shadow and rim from the wheel they belong to.
        EXPECT_EQ(rig.roots, (std::vector<platform::scene::NodePtr>{wheel, light}));
        EXPECT_EQ(rig.center, (Point{-30, 12}));
        EXPECT_EQ(rig.span, D);
        // The damage mark shares the crop with the stripes, so the tread ring clips it too.
        EXPECT_EQ(rig.damage->parent(), crop.get());
    }
}

// Equal lengths must give equal text even when they were reached by different arithmetic, or one
// piece of hardware would end up under several keys.
TEST(MachineDrawingKit, HardwareKeysAreStableNumbers)
{
    EXPECT_EQ(MachineDrawing::keyNumber(20), "20.0");
    EXPECT_EQ(MachineDrawing::keyNumber(16.5), "16.5");
    // The sum is 0.30000000000000004 as a double, and that tail must not reach the key. The next
    // line does the same for a length scaled by the detail and back.
    EXPECT_EQ(MachineDrawing::keyNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(MachineDrawing::keyNumber(2 * 10 * 2.7 / 2.7), "20.0");
    // Negative zero equals zero, so its sign must not show in the key.
    EXPECT_EQ(MachineDrawing::keyNumber(-0.0), "0.0");
}

// Unlike addWheel, this helper takes an undetailed spec and scales it itself: the centre {-26, 4}
// becomes {-39, 6} and the 10 by 16 size becomes 15 by 24. It makes a single node at z 0.5 with no
// light host, so screenHosts stays empty and the rig has one root.
TEST(MachineDrawingKit, BlueprintWheel)
{
    const double d = 1.5, W = 10, H = 16;
    for (BotWheelStyle style : {BotWheelStyle::tread, BotWheelStyle::covered, BotWheelStyle::omni}) {
        Kit kit(BotKind::triarch, d);
        BotWheelSpec spec{{-26, 4}, {W, H}, style};
        kit.drawing.addBlueprintWheel(spec);
        const DrawnMachine& drawn = kit.drawing.drawn();
        auto wheel = found(*kit.root, "blueprint-wheel");
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->zPosition(), 0.5);
        EXPECT_EQ(wheel->position(), (Point{-39, 6}));
        EXPECT_TRUE(drawn.screenHosts.empty());

        ASSERT_EQ(wheel->children().size(), 3u);
        auto tyre = wheel->children()[0]->as<ShapeNode>();
        ASSERT_NE(tyre, nullptr);
        EXPECT_EQ(tyre->fillColor(), Palette::tire());
        EXPECT_EQ(tyre->strokeColor(), Color::grey(0.16));
        EXPECT_DOUBLE_EQ(tyre->lineWidth(), 0.5 * d);
        expectRect(tyre->path().boundingBox(), {-W / 2 * d, -H / 2 * d, W * d, H * d});
        EXPECT_EQ(tyre->children().size(), 1u);

        auto crop = wheel->children()[1]->as<CropNode>();
        ASSERT_NE(crop, nullptr);
        ASSERT_EQ(drawn.treadRigs.size(), 1u);
        const TreadRig& rig = drawn.treadRigs[0];
        ASSERT_EQ(rig.stripes.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const auto& mark = rig.stripes[i];
            EXPECT_EQ(mark->parent(), crop);
            // One unit narrower than the tyre, 13.5 against 15 here.
            EXPECT_DOUBLE_EQ(mark->size().width, (W - 1) * d);
            EXPECT_DOUBLE_EQ(mark->size().height, 0.9 * d);
            // The marks are 3 apart, from -12 up to 9, with the same open end as on a legacy
            // wheel.
            EXPECT_DOUBLE_EQ(mark->position().y, H * d * i / 8 - H * d / 2);
            // The omni style differs from the other two in the turn of its marks, 36 degrees; the
            // layout is the same for all three.
            EXPECT_DOUBLE_EQ(mark->zRotation(), style == BotWheelStyle::omni ? pi / 5 : 0);
        }

        auto hub = wheel->children()[2]->as<WorldLitPlate>();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->zPosition(), 1);
        expectRect(plateOutline(*hub), {-W / 4 * d, -2 * d, W / 2 * d, 4 * d});

        EXPECT_EQ(rig.id, "triarch.wheel.0");
        EXPECT_EQ(rig.roots, (std::vector<platform::scene::NodePtr>{wheel}));
        EXPECT_EQ(rig.center, wheel->position());
        EXPECT_DOUBLE_EQ(rig.span, H * d);
        EXPECT_EQ(rig.damage->parent(), crop);
    }
}

TEST(MachineDrawingKit, WheelDamageMarkScratchesTheBounds)
{
    // The Kit is needed although nothing calls it: the static wheelDamageMark gets no detail, and
    // a live drawing is what sets the point scale to the 1.5 found in the line width below.
    Kit kit(BotKind::wedge, 1.5);
    auto crop = CropNode::make();
    const Rect r{-10, -20, 20, 40};
    auto mark = MachineDrawing::wheelDamageMark(*crop, r);
    ASSERT_EQ(crop->children().size(), 1u);
    EXPECT_EQ(crop->children()[0], mark);
    EXPECT_EQ(mark->name(), "wheel-material-damage");
    EXPECT_TRUE(mark->isHidden());
    EXPECT_DOUBLE_EQ(mark->lineWidth(), 1.4 * 1.5);
    EXPECT_EQ(mark->strokeColor(), Color::grey(0.025));
    EXPECT_EQ(mark->fillColor(), Color::clear());
    EXPECT_EQ(mark->zPosition(), 2);
    auto lines = mark->path().flattened();
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Two scratches cross the full width, each rising to the middle and ending a little below
        // its start. In this rectangle the first runs through y = -10.8, -6 and -12.8, the second
        // through 4.4, 9.2 and 2.4.
        const double y = r.minY() + (i == 0 ? 0.23 : 0.61) * r.height();
        ASSERT_EQ(lines[i].size(), 3u);
        EXPECT_EQ(lines[i][0], (Point{r.minX(), y}));
        EXPECT_EQ(lines[i][1], (Point{r.midX(), y + 0.12 * r.height()}));
        EXPECT_EQ(lines[i][2], (Point{r.maxX(), y - 0.05 * r.height()}));
    }
}

// Rigs must match the wheels of BotDriveGeometry in number, order and id, so index i means the
// same wheel in both lists. A new rig starts healthy with no travel. Legacy machines have a screen
// host per wheel, the others none.
TEST(MachineDrawingKit, EveryMachineDrawsOneRigPerDriveWheel)
{
    for (BotKind kind : BotKind::allCases()) {
        auto root = Node::make();
        DrawnMachine drawn = MachineDrawing::draw(*root, kind, 1.5, std::nullopt);
        const auto& wheels = BotDriveGeometry::of(kind).wheels();
        ASSERT_EQ(drawn.treadRigs.size(), wheels.size()) << kind.rawValue();
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            EXPECT_EQ(drawn.treadRigs[i].id, wheels[i].id);
            EXPECT_EQ(drawn.treadRigs[i].condition, WheelCondition::healthy);
            EXPECT_EQ(drawn.treadRigs[i].travel, 0);
        }
        EXPECT_EQ(drawn.screenHosts.size(), kind.isLegacy() ? wheels.size() : 0u) << kind.rawValue();
    }
}

// EXPECT_DEATH runs its statement in a child process, so the shared root is untouched here.
// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(MachineDrawingKitDeathTest, AWheelBeyondTheDriveGeometryStops)
{
    auto root = Node::make();
    // addLegacyWheels uses up every wheel slagbar has in the drive geometry, so one more has no
    // entry to take its id from and must stop the program.
    EXPECT_DEATH(
        {
            MachineDrawing drawing(*root, BotKind::slagbar, 1.5, std::nullopt);
            drawing.addLegacyWheels();
            drawing.addWheel(20, {0, 0});
        },
        "slagbar has no drive wheel");
    EXPECT_DEATH(MachineDrawing::draw(*root, BotKind::keel, 0, std::nullopt), "finite, positive detail");
    // NaN needs a case of its own because every ordered comparison with it is false, so a plain
    // "detail <= 0" check would let it through.
    EXPECT_DEATH(MachineDrawing::draw(*root, BotKind::keel, std::nan(""), std::nullopt),
                 "finite, positive detail");
}

// The point scale is shared by everything that uses MetalFace, so a drawing has to put the old
// value back, or later work would be done at the wrong scale.
TEST(MachineDrawingKit, PointScaleIsTheDetailWhileDrawingAndRestoredAfter)
{
    const double before = MetalFace::pointScale();
    {
        // The inner block ends the drawing's life before the next check, since its destructor is
        // what restores the scale.
        auto root = Node::make();
        MachineDrawing drawing(*root, BotKind::wedge, 2.7, std::nullopt);
        EXPECT_EQ(MetalFace::pointScale(), 2.7);
    }
    EXPECT_EQ(MetalFace::pointScale(), before);
    auto root = Node::make();
    // The one-call form must restore it as well, although the caller never holds a drawing.
    MachineDrawing::draw(*root, BotKind::sawbridge, 3, std::nullopt);
    EXPECT_EQ(MetalFace::pointScale(), before);
}
