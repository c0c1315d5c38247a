/*
 * Checks the small vector drawings for the gear modules and the shell that shows a machine with
 * holes melted through it. The drawing tests read paths, colours and positions from the node tree,
 * where the order of children is the drawing order. The shell tests follow a machine into the
 * shell and back out, then the list of holes and the mask image made from it, in which clear
 * pixels are the holes.
 */
#include "ClanktideCore/Match/GearArt.hpp"
#include "ClanktideCore/Match/MeltShell.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <gtest/gtest.h>

#include <map>

namespace clanktide {
namespace {

using platform::geometry::Path;
using platform::geometry::PathElement;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::ShapeNode;

TEST(GearArt, LineIsAnOpenStrokedPolyline)
{
    auto none = GearArt::line(std::span<const Point>{}, Color::white(), 2);
    EXPECT_TRUE(none->path().isEmpty());

    // One point moves the pen and draws no segment.
    auto dot = GearArt::line({{3, 4}}, Color::white(), 2);
    ASSERT_EQ(dot->path().elements().size(), 1u);
    EXPECT_EQ(dot->path().elements()[0].kind, PathElement::Kind::move);

    auto barb = GearArt::line({{0, 3}, {0, 15}, {-5, 10}}, GearArt::steel, 2);
    const auto& elements = barb->path().elements();
    // Three points give one move and two line elements. The fill is fully transparent, so only the
    // stroke shows.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[2].kind, PathElement::Kind::line);
    EXPECT_EQ(elements[2].points[0], (Point{-5, 10}));
    EXPECT_EQ(barb->fillColor().alpha, 0);
    EXPECT_EQ(barb->strokeColor(), GearArt::steel);
    EXPECT_EQ(barb->lineWidth(), 2);
}

TEST(GearArt, ModulesHoldTheirShapesInDrawingOrder)
{
    // The counts are of direct children only, which is why the saw has 2 here although its arm
    // carries 7 more. Missiles and flame have an empty module.
    const std::map<BattleGear::Value, std::size_t> shapes{
        {BattleGear::malware, 10}, {BattleGear::hook, 5},  {BattleGear::weight, 3},   {BattleGear::net, 5},
        {BattleGear::saw, 2},      {BattleGear::drone, 9}, {BattleGear::missiles, 0}, {BattleGear::flame, 0}};
    for (auto [gear, count] : shapes) {
        auto module = GearArt::module(gear);
        EXPECT_EQ(module->children().size(), count) << BattleGear(gear).rawValue();
        for (const auto& child : module->children()) {
            // Plain strokes have a transparent fill and are passed over, since they bring their
            // own line width; only filled shapes must have the 0.7 outline.
            if (auto shape = child->as<ShapeNode>(); shape && shape->fillColor().alpha > 0) {
                EXPECT_EQ(shape->lineWidth(), 0.7);
            }
        }
    }
    // The saw's teeth ride on its arm.
    auto saw = GearArt::module(BattleGear::saw);
    EXPECT_EQ(saw->children()[0]->children().size(), 7u);
    EXPECT_NEAR(saw->children()[0]->children()[0]->zRotation(), -0.5, 1e-12);
}

TEST(GearArt, MalwareBodyPinsAndChipSitWhereTheyBelong)
{
    auto malware = GearArt::module(BattleGear::malware);
    const auto& c = malware->children();
    // Measures the path itself, in the node's own coordinates, so the result doesn't depend on
    // where the node is placed.
    auto size = [](const platform::scene::NodePtr& node) {
        return node->as<ShapeNode>()->path().boundingBox().size;
    };
    // Child 0 is the body, 1 to 8 are the pins and 9 is the chip. This is the drawing order, so
    // the pins lie over the body and the chip over both.
    EXPECT_NEAR(size(c[0]).width, 17, 1e-9);
    EXPECT_NEAR(size(c[0]).height, 14, 1e-9);
    EXPECT_EQ(c[0]->as<ShapeNode>()->fillColor(), GearArt::dark);
    // For each x the lower pin, then the upper.
    const Point pins[] = {{-6, -8}, {-6, 8}, {-2, -8}, {-2, 8}, {2, -8}, {2, 8}, {6, -8}, {6, 8}};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c[1 + i]->position(), pins[i]);
        EXPECT_NEAR(size(c[1 + i]).width, 2, 1e-9);
        EXPECT_NEAR(size(c[1 + i]).height, 4, 1e-9);
        EXPECT_EQ(c[1 + i]->as<ShapeNode>()->fillColor(), GearArt::steel);
    }
    // The chip is centred and on top, in the gear's tint.
    EXPECT_EQ(c[9]->position(), (Point{0, 0}));
    EXPECT_NEAR(size(c[9]).width, 10, 1e-9);
    EXPECT_EQ(c[9]->as<ShapeNode>()->fillColor(), BattleGear(BattleGear::malware).tint());
}

// Gives each test a machine with a position, heading and depth that differ from the defaults, so a
// value lost on the way into the shell or back shows up. A plain node precedes it, so the machine
// isn't the world's first child.
struct ShellFixture : ::testing::Test {
    std::shared_ptr<Node> world = Node::make();
    std::shared_ptr<BotNode> bot = BotNode::make(BotKind::rivet, 1.5, false);
    ShellFixture()
    {
        bot->setPosition({300, 200});
        bot->setZRotation(0.4);
        bot->setZPosition(12);
        world->addChild(Node::make());
        world->addChild(bot);
    }
};

TEST_F(ShellFixture, WrappingMovesTheMachineIntoTheShellAndReleaseTakesItBack)
{
    auto shell = MeltShell::wrap(*bot, *world);
    EXPECT_EQ(shell->name(), "perforated-armor");
    EXPECT_EQ(bot->parent(), shell.get());
    EXPECT_EQ(shell->parent(), world.get());
    // The shell takes over the machine's depth of 12 and the machine drops to 0 inside it, so the
    // depth isn't counted twice. Release gives the 12 back.
    EXPECT_EQ(shell->zPosition(), 12);
    EXPECT_EQ(bot->zPosition(), 0);
    EXPECT_EQ(shell->maskNode(), shell->stencil());
    // The stencil carries the machine's own position and heading, so holes given in the machine's
    // coordinates land on the right spot.
    EXPECT_EQ(shell->stencil()->position(), (Point{300, 200}));
    EXPECT_EQ(shell->stencil()->zRotation(), 0.4);
    EXPECT_EQ(shell->machine(), bot);

    // The local pointer keeps the shell alive after it leaves the world, which lets its missing
    // parent still be checked.
    shell->release();
    EXPECT_EQ(bot->parent(), world.get());
    EXPECT_EQ(bot->zPosition(), 12);
    EXPECT_EQ(shell->parent(), nullptr);
    EXPECT_EQ(world->childNode("perforated-armor"), nullptr);
}

TEST_F(ShellFixture, TheThirteenthHoleClosesTheFirst)
{
    auto shell = MeltShell::wrap(*bot, *world);
    shell->punch({1, 2}, 3);
    // 1.44 r wide and 2 r high, centred on the point.
    const Rect first = shell->holes().front();
    EXPECT_NEAR(first.width(), 4.32, 1e-12);
    EXPECT_NEAR(first.height(), 6, 1e-12);
    EXPECT_NEAR(first.midX(), 1, 1e-12);
    EXPECT_NEAR(first.midY(), 2, 1e-12);
    for (int i = 1; i < 13; ++i)
        shell->punch({double(10 * i), 0}, 4);
    // Thirteen punches leave twelve holes, the oldest dropped first: the front is now the one at x
    // = 10 and the back the one at x = 120.
    ASSERT_EQ(shell->holes().size(), 12u);
    EXPECT_NEAR(shell->holes().front().midX(), 10, 1e-12);
    EXPECT_NEAR(shell->holes().back().midX(), 120, 1e-12);
    ASSERT_NE(shell->stencil()->texture(), nullptr);
    EXPECT_EQ(shell->stencil()->size().width, 384);
    EXPECT_EQ(shell->stencil()->size().height, 384);
}

TEST(MeltShellStencil, HolesAreClearAndTheRestOpaqueWithPlusYAtTheTop)
{
    // Hole coordinates start at the image's centre, pixel (192, 192). The first hole is centred on
    // (0, 150), so it clears pixel (192, 342), and the second on (-60, 0), so it clears (132,
    // 192).
    const std::vector<Rect> holes{Rect(-7.2, 140, 14.4, 20), Rect(-60 - 3.6, -5, 7.2, 10)};
    const Bitmap image = MeltShell::stencilImage(holes);
    ASSERT_EQ(image.width(), 384);
    EXPECT_EQ(image.at(192, 192 + 150).a, 0);
    EXPECT_EQ(image.at(192 - 60, 192).a, 0);
    // The mirror of the first hole about the centre. It would be clear if the image were upside
    // down.
    EXPECT_EQ(image.at(192, 192 - 150).a, 255);
    EXPECT_EQ(image.at(5, 5).a, 255);
    EXPECT_EQ(image.at(192, 192).a, 255);
    EXPECT_EQ(image.at(192, 192).r, 255);
    // The hole at +y is in the rows nearest the image's top: the last rows, bottom first.
    int clearRow = -1;
    for (int y = 0; y < 384; ++y)
        if (image.at(192, y).a == 0) clearRow = y;
    // The first hole spans y from 140 to 160, so its last clear row must lie beyond 332.
    EXPECT_GT(clearRow, 192 + 140);
}

TEST(MeltShellStencil, MatchesThePlainCanvasDrawing)
{
    std::vector<Rect> holes;
    // Radii of 3, 4 and 5 in turn at fractional offsets, so the ellipses' edges fall between
    // pixels.
    for (int i = 0; i < 12; ++i)
        holes.push_back(Rect(-150 + 25.3 * i, -100 + 17.1 * i, 1.44 * (3 + i % 3), 2 * (3 + i % 3)));
    // The image ends 192 from its centre and this hole reaches to 210, so it has to be cut off at
    // the border.
    holes.push_back(Rect(180, 180, 30, 30)); // over the edge
    holes.push_back(holes[3]);               // twice over the same pixels

    Bitmap plain(384, 384);
    {
        Canvas canvas(plain);
        canvas.setFillColor(Color::white());
        canvas.fillRect(Rect(0, 0, 384, 384));
        // Follows the white fill, which covers the image in pixel coordinates. Moving the origin
        // to the centre any earlier would shift that fill and leave part of the image unpainted.
        canvas.translate(192, 192);
        canvas.setBlendMode(platform::graphics::BlendMode::clear);
        for (const Rect& hole : holes)
            canvas.fill(Path::ellipse(hole));
    }
    EXPECT_TRUE(MeltShell::stencilImage(holes) == plain);
}

} // namespace
} // namespace clanktide
