/*
 * Checks the drawings of the machines in legacyKinds as finished node trees: which named nodes
 * exist, where they sit, how they stack, and which of them come back as handles in DrawnMachine.
 * Each test builds a Drawn, which draws one BotKind into a root of its own, then looks nodes up by
 * name and measures them. Expected lengths are undetailed units times the detail d, so 24 * d is
 * 36 at detail 1.5. The last test goes beyond the legacy set and compares every BotKind drawn at
 * two details, node by node.
 */
#include "ClanktideCore/Machines/Drawing/DrawingTestSupport.hpp"
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Model/Catalog/DropforgeShape.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace clanktide;
using drawing_test::expectRect;
using drawing_test::found;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr double pi = std::numbers::pi;

// Keeps the root and the handles drawn into it together, so the tree lives as long as the test
// reads it. The root must stay declared before machine: members are initialised in declaration
// order, and machine's initialiser already draws into *root.
struct Drawn {
    std::shared_ptr<Node> root = Node::make();
    DrawnMachine machine;
    explicit Drawn(BotKind kind, double detail = 1.5)
        : machine(MachineDrawing::draw(*root, kind, detail, std::nullopt))
    {
    }
};

// The order matters: the spin table in SpinRatesWeldSeamsAndHandles is read with the same index.
const BotKind legacyKinds[] = {BotKind::kilnjaw, BotKind::slagbar, BotKind::keel, BotKind::dropforge,
                               BotKind::wedge};

// Weld beads: the shapes turned by −0.34.
std::vector<Point> beads(const Node& root)
{
    // Looks at direct children of root alone and keeps their order, so front() and back() are the
    // first and last bead added. The exact == on the turn works because it is stored from the same
    // literal; a computed angle would need a tolerance.
    std::vector<Point> at;
    for (const NodePtr& child : root.children())
        if (child->is<ShapeNode>() && child->zRotation() == -0.34) at.push_back(child->position());
    return at;
}

} // namespace

// Pins the node names each machine is searched by. Absent names matter as much as present ones:
// slagbar has a left tooth but no right one, and the wedge machine has a "wedge-lip" without any
// node called plain "wedge".
TEST(LegacyDrawing, NamesPresentAndAbsent)
{
    struct Row {
        BotKind kind;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Row rows[] = {
        {BotKind::slagbar,
         {"axle", "tooth-left", "hex", "bar-spin", "tooth-ghost", "tooth-streak", "bar-rotor-hub"},
         {"tooth-right", "oxide-stripe", "hull"}},
        {BotKind::kilnjaw,
         {"hull", "drum", "drum-spin", "drum-tooth-0", "drum-tooth-1", "drum-tooth-2", "drum-axle-ribs",
          "pod-left", "pod-right"},
         {"wedge", "drum-tooth-3"}},
        {BotKind::keel,
         {"hull", "disk-spin", "disk-tooth-0", "disk-tooth-1", "disk-tooth-2", "disk-tooth-3"},
         {}},
        {BotKind::dropforge, {"hull", "hammer-arm", "hammer-link", "hammer-die"}, {}},
        {BotKind::wedge, {"hull", "wedge-lip"}, {"wedge"}},
    };
    for (const Row& row : rows) {
        Drawn drawn(row.kind);
        for (const std::string& name : row.present)
            EXPECT_NE(drawn.root->childNode("//" + name), nullptr) << row.kind.rawValue() << " " << name;
        for (const std::string& name : row.absent)
            EXPECT_EQ(drawn.root->childNode("//" + name), nullptr) << row.kind.rawValue() << " " << name;
        EXPECT_EQ(drawn.root->childNodes("//identity-tab").size(), 1u);
    }
    // The wildcard count catches a fourth tooth under any suffix, where the table above rules out
    // just "drum-tooth-3". Kilnjaw's teeth are plain shapes, while keel's disk teeth below must be
    // lit blades.
    Drawn kilnjaw(BotKind::kilnjaw);
    auto teeth = kilnjaw.root->childNodes("//drum-tooth-*");
    ASSERT_EQ(teeth.size(), 3u);
    for (const NodePtr& tooth : teeth)
        EXPECT_TRUE(tooth->is<ShapeNode>());
    Drawn keel(BotKind::keel);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(keel.root->childNode("//disk-tooth-" + std::to_string(i))->is<WorldLitBlade>());
}

TEST(LegacyDrawing, WhatTheSelfCheckMeasures)
{
    const double d = 1.5;
    Drawn slagbar(BotKind::slagbar, d);
    Rect axle = found(*slagbar.root, "//axle")->accumulatedFrame(*slagbar.root);
    EXPECT_GE(axle.width(), 2 * axle.height());
    // The bound is in detailed units, so it belongs to d = 1.5: there -55 is about 36.7 undetailed
    // units left of the centre. Changing d means changing this number too.
    EXPECT_LE(found(*slagbar.root, "//tooth-left")->accumulatedFrame(*slagbar.root).minX(), -55);
    auto hex = found<ShapeNode>(*slagbar.root, "//hex");
    ASSERT_NE(hex, nullptr);
    EXPECT_NE(hex->strokeColor(), Palette::enemy());
    EXPECT_LE(hex->lineWidth(), d);

    Drawn kilnjaw(BotKind::kilnjaw, d);
    const Node& root = *kilnjaw.root;
    auto drum = found<ShapeNode>(root, "//drum");
    ASSERT_NE(drum, nullptr);
    EXPECT_EQ(drum->fillColor(), Palette::steel());
    EXPECT_EQ(drum->path().boundingBox().width(), 24 * d);
    EXPECT_EQ(drum->path().boundingBox().height(), 20 * d);
    const NodePtr carrier = found(root, "//drum-spin");
    // Maps the drum's own origin into root space, through its parents. It must land at {0, 44 *
    // d}, which is {0, 66} here.
    const Point drumCenter = root.convertPoint({0, 0}, *drum);
    const Rect drumFrame = drum->accumulatedFrame(root);
    const Rect left = found(root, "//pod-left")->accumulatedFrame(root);
    const Rect right = found(root, "//pod-right")->accumulatedFrame(root);
    // The pods hold the drum from both sides: each may cross the drum's middle by at most 2, the
    // left one reaches at least to its mid height, and the drum still sticks out beyond the pod's
    // top edge. Both pods lie above the spinning carrier, so they cover the drum where they
    // overlap it.
    EXPECT_LE(left.maxX(), drumFrame.midX() + 2);
    EXPECT_GE(right.minX(), drumFrame.midX() - 2);
    EXPECT_GE(left.maxY(), drumFrame.midY());
    EXPECT_EQ(drumCenter, (Point{0, 44 * d}));
    EXPECT_GT(drumFrame.maxY(), left.maxY());
    EXPECT_GT(found(root, "//pod-left")->zPosition(), carrier->zPosition());
    EXPECT_GT(found(root, "//pod-right")->zPosition(), carrier->zPosition());
}

TEST(LegacyDrawing, SpinRatesWeldSeamsAndHandles)
{
    // One entry per legacyKinds element, in that order: three full turns for kilnjaw and keel, two
    // for slagbar, none for dropforge and wedge. Zero does not mean there is no weaponSpin handle,
    // since dropforge still hands back its hammer arm below.
    const double spin[] = {6 * pi, 4 * pi, 6 * pi, 0, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        Drawn drawn(legacyKinds[i]);
        EXPECT_EQ(drawn.machine.spinRadians, spin[i]) << legacyKinds[i].rawValue();
        EXPECT_TRUE(drawn.machine.blueprintRigs.empty() && drawn.machine.partNodes.empty());
        // The trail is optional: of these five, keel and dropforge have one. Where it exists it
        // has to start hidden.
        if (drawn.machine.weaponTrail) {
            EXPECT_TRUE(drawn.machine.weaponTrail->isHidden());
        }
    }

    const double d = 1.5;
    Drawn kilnjaw(BotKind::kilnjaw, d);
    auto seam = beads(*kilnjaw.root);
    // The ends lie 36 units apart, so 25 beads leave 24 gaps of 1.5 units if the run is even.
    // Slagbar's ten beads over 13.5 units give the same step, 13.5 / 9 = 1.5. Count and ends are
    // pinned here, not the spacing between.
    ASSERT_EQ(seam.size(), 25u);
    EXPECT_EQ(seam.front(), (Point{0, -28 * d}));
    EXPECT_EQ(seam.back(), (Point{0, 8 * d}));
    Drawn slagbar(BotKind::slagbar, d);
    seam = beads(*slagbar.root);
    ASSERT_EQ(seam.size(), 10u);
    EXPECT_EQ(seam.front(), (Point{-14 * d, 8 * d}));
    EXPECT_EQ(seam.back(), (Point{-14 * d, 21.5 * d}));
    // Starts from the first child so the pointer is set before the loop, which then keeps the last
    // child with the bead's turn.
    auto bead = slagbar.root->children()[0];
    for (const NodePtr& child : slagbar.root->children())
        if (child->zRotation() == -0.34) bead = child;
    auto beadShape = bead->as<ShapeNode>();
    // The path's box is in the bead's own space, so the turn does not widen it: 3.15 by 1.8 at d =
    // 1.5, centred on the origin.
    expectRect(beadShape->path().boundingBox(), {-1.05 * d, -0.6 * d, 2.1 * d, 1.2 * d});
    EXPECT_EQ(beadShape->fillColor(), Color::rgb8(152, 138, 119));
    EXPECT_EQ(beadShape->strokeColor(), Color::rgb8(81, 74, 68));
    EXPECT_DOUBLE_EQ(beadShape->lineWidth(), 0.25 * d);

    // Which node is which handle.
    EXPECT_EQ(kilnjaw.machine.weaponSpin, kilnjaw.root->childNode("drum-spin"));
    ASSERT_TRUE(kilnjaw.machine.weaponShadow && kilnjaw.machine.weaponShadow->is<SpriteNode>());
    EXPECT_DOUBLE_EQ(kilnjaw.machine.weaponShadow->zPosition(), 3);
    EXPECT_EQ(kilnjaw.machine.weaponTrail, nullptr);
    // The bands are drawn fully transparent and are 20 units wide against the drum's 24.
    ASSERT_EQ(kilnjaw.machine.drumBands.size(), 3u);
    for (const auto& band : kilnjaw.machine.drumBands) {
        EXPECT_EQ(band->alpha(), 0);
        EXPECT_EQ(band->size(), (platform::geometry::Size{20 * d, 1.3 * d}));
    }
    EXPECT_EQ(slagbar.machine.weaponSpin, slagbar.root->childNode("bar-spin"));
    ASSERT_NE(slagbar.machine.weaponShadow, nullptr);
    EXPECT_DOUBLE_EQ(slagbar.machine.weaponShadow->zPosition(), 5);
    EXPECT_EQ(slagbar.machine.weaponTrail, nullptr);
    EXPECT_EQ(found(*slagbar.root, "//tooth-ghost")->alpha(), 0);
    EXPECT_DOUBLE_EQ(found(*slagbar.root, "//tooth-ghost")->zRotation(), -14 * pi / 180);

    Drawn keel(BotKind::keel, d);
    EXPECT_EQ(keel.machine.weaponSpin, keel.root->childNode("disk-spin"));
    EXPECT_EQ(keel.machine.weaponShadow, nullptr);
    ASSERT_NE(keel.machine.weaponTrail, nullptr);
    EXPECT_EQ(keel.machine.weaponTrail->position(), (Point{0, -34 * d}));
    EXPECT_DOUBLE_EQ(keel.machine.weaponTrail->zPosition(), 3.9);
    // One polyline for each separate stroke of the trail, four in all, as many as keel has disk
    // teeth.
    EXPECT_EQ(keel.machine.weaponTrail->as<ShapeNode>()->path().flattened().size(), 4u);
    auto hub = keel.machine.weaponSpin->children();
    EXPECT_EQ(std::count_if(hub.begin(), hub.end(), [](const NodePtr& n) { return n->is<WorldLitCap>(); }),
              1);

    Drawn dropforge(BotKind::dropforge, d);
    EXPECT_EQ(dropforge.machine.weaponSpin, dropforge.root->childNode("hammer-arm"));
    EXPECT_EQ(dropforge.machine.weaponShadow, nullptr);
    ASSERT_NE(dropforge.machine.weaponTrail, nullptr);
    EXPECT_DOUBLE_EQ(dropforge.machine.weaponTrail->zPosition(), 7.9);

    Drawn wedge(BotKind::wedge, d);
    // The || chain is false just when all three handles are null, so one check covers a machine
    // with no moving weapon.
    EXPECT_FALSE(wedge.machine.weaponSpin || wedge.machine.weaponShadow || wedge.machine.weaponTrail);
}

// Ties the picture to the model: at rest the drawn die must cover the polygon that DropforgeShape
// gives for contact, scaled by the detail. At 1.5 the model box {-9, 40, 18, 16} becomes {-13.5,
// 60, 27, 24}.
TEST(LegacyDrawing, DropforgeDieAtRestCoversTheCuttingDie)
{
    const double d = 1.5;
    Drawn drawn(BotKind::dropforge, d);
    auto die = found<ShapeNode>(*drawn.root, "//hammer-die");
    ASSERT_NE(die, nullptr);
    const Rect box = ContactGeometry::path(DropforgeShape::diePolygon()).boundingBox();
    const Rect drawnBox = die->path().boundingBox();
    // Just the lower left corner is converted to root space, while width and height come from the
    // die's own path. That holds as long as nothing between die and root turns or scales it at
    // rest.
    const Point origin = drawn.root->convertPoint({drawnBox.minX(), drawnBox.minY()}, *die);
    expectRect({origin.x, origin.y, drawnBox.width(), drawnBox.height()},
               {box.minX() * d, box.minY() * d, box.width() * d, box.height() * d});
    expectRect(box, {-9, 40, 18, 16});
}

TEST(LegacyDrawing, SharedZValues)
{
    for (BotKind kind : legacyKinds) {
        Drawn drawn(kind);
        const Node& root = *drawn.root;
        for (const NodePtr& child : root.childNodes("wheel-light"))
            EXPECT_EQ(child->zPosition(), 0);
        for (const NodePtr& child : root.childNodes("wheel"))
            EXPECT_EQ(child->zPosition(), 1);
        // Slagbar's outline is called "hex" and lies at 8, the others' is "hull" at 6. The
        // identity tab follows its outline by 0.1, giving 8.1 or 6.1.
        const std::string outline = kind == BotKind::slagbar ? "hex" : "hull";
        const double outlineZ = kind == BotKind::slagbar ? 8 : 6;
        EXPECT_EQ(found(root, outline)->zPosition(), outlineZ);
        EXPECT_DOUBLE_EQ(found(root, "identity-tab")->zPosition(), outlineZ + 0.1);
        EXPECT_DOUBLE_EQ(found(root, "factory-armor-main")->zPosition(), 2.3);
        int bodyPlates = 0;
        // Each match adds 1 to the sum, so the check below asks for exactly one lit plate at z 2
        // directly under the root.
        for (const NodePtr& child : root.children())
            bodyPlates += child->is<WorldLitPlate>() && child->zPosition() == 2;
        EXPECT_EQ(bodyPlates, 1) << kind.rawValue();
    }
    // At 7 these parts lie above both the hull at 6 and its identity tab at 6.1.
    EXPECT_EQ(found(*Drawn(BotKind::kilnjaw).root, "pod-left")->zPosition(), 7);
    EXPECT_EQ(found(*Drawn(BotKind::wedge).root, "wedge-lip")->zPosition(), 7);
}

// Every length of a drawing at detail 3 is twice that at 1.5, except the floors and the rim arc's
// fixed 1.6 inset.
TEST(LegacyDrawing, DoubleDetailDoublesEveryLength)
{
    for (BotKind kind : BotKind::allCases()) {
        Drawn small(kind, 1.5), large(kind, 3);
        // The lambda receives itself as self because it cannot name itself while being
        // initialised. It returns void since ASSERT_* needs that, and a failed ASSERT_* leaves the
        // current node while its siblings are still compared. Only children are followed, so crop
        // masks are not compared.
        auto walk = [&](auto& self, const Node& a, const Node& b, const std::string& where) -> void {
            // Equal counts must be settled first, because the loop at the end indexes both child
            // lists with the same i.
            ASSERT_EQ(a.children().size(), b.children().size()) << where;
            EXPECT_NEAR(b.position().x, 2 * a.position().x, 1e-9) << where;
            EXPECT_NEAR(b.position().y, 2 * a.position().y, 1e-9) << where;
            EXPECT_EQ(a.zRotation(), b.zRotation()) << where;
            if (auto* sa = a.as<ShapeNode>()) {
                auto* sb = b.as<ShapeNode>();
                ASSERT_NE(sb, nullptr);
                // A rim arc has radius r - 1.6, which does not double: a wheel of radius 15 gives
                // 13.4, and one of radius 30 gives 28.4 rather than 26.8.
                if (sa->strokeColor() != Palette::tireArc()) {
                    Rect ra = sa->path().boundingBox(), rb = sb->path().boundingBox();
                    if (!ra.isNull()) {
                        EXPECT_NEAR(rb.width(), 2 * ra.width(), 1e-9) << where;
                        EXPECT_NEAR(rb.minY(), 2 * ra.minY(), 1e-9) << where;
                    }
                }
                // Widths a floor may have set at the small detail, such as max(2 * d, 1.5). The
                // match is by value, so a width that equals one of these for another reason also
                // goes without the doubling check.
                const double floors[] = {0.6, 1, 1.5};
                if (std::find(std::begin(floors), std::end(floors), sa->lineWidth()) == std::end(floors)) {
                    EXPECT_NEAR(sb->lineWidth(), 2 * sa->lineWidth(), 1e-9) << where;
                }
            }
            if (auto* sa = a.as<SpriteNode>()) {
                auto* sb = b.as<SpriteNode>();
                ASSERT_NE(sb, nullptr);
                EXPECT_NEAR(sb->size().width, 2 * sa->size().width, 1e-9) << where;
                EXPECT_NEAR(sb->size().height, 2 * sa->size().height, 1e-9) << where;
            }
            for (std::size_t i = 0; i < a.children().size(); ++i)
                self(self, *a.children()[i], *b.children()[i], where + "/" + a.children()[i]->name());
        };
        walk(walk, *small.root, *large.root, std::string(kind.rawValue()));
    }
}
