/*
 * Builds small figures as trees of shape nodes. module makes a root and passes it, with the gear's
 * tint, to one drawing function, which adds pieces made by box, ring or line; all of these end in
 * shape, which sets colours and line width. Coordinates are local to the parent node. No piece
 * sets a z position, so the order of the addChild calls is the only layering given here.
 */
#include "ClanktideCore/Match/GearArt.hpp"

#include "ClanktideCore/Model/Gear/SystemColors.hpp"
#include "Platform/Geometry/Path.hpp"

#include <array>

namespace clanktide::GearArt {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;

namespace {

constexpr double moduleLineWidth = 0.7;

// A module piece centred on `at`, in the modules' line width.
std::shared_ptr<ShapeNode> box(double width, double height, double corner, Color fill, Color stroke, Point at,
                               double turn = 0)
{
    auto piece = shape(centredBox(width, height, corner), fill, stroke, moduleLineWidth);
    piece->setPosition(at);
    piece->setZRotation(turn);
    return piece;
}

// A filled disc with an outline, not an open ring: the fill covers whatever lies under it.
std::shared_ptr<ShapeNode> ring(double radius, Color fill, Color stroke, Point at)
{
    auto piece = shape(disc(radius), fill, stroke, moduleLineWidth);
    piece->setPosition(at);
    return piece;
}

void malware(Node& root, Color tint)
{
    root.addChild(box(17, 14, 2, dark, dark, {0, 0}));
    // Eight pins in two rows. Each is 4 high and centred at y = ±8, so it reaches from 6 to 10 and
    // sticks out 3 beyond the plate's edge at 7.
    for (double x : {-6.0, -2.0, 2.0, 6.0})
        for (double y : {-8.0, 8.0})
            root.addChild(box(2, 4, 0.5, steel, dark, {x, y}));
    root.addChild(box(10, 8, 2, tint, dark, {0, 0}));
}

void hook(Node& root, Color tint)
{
    root.addChild(ring(8, dark, steel, {0, -1}));
    for (double x : {-4.0, 0.0, 4.0})
        root.addChild(box(1, 10, 0.25, steel, dark, {x, 0}));
    // One stroke: up the shaft from y = 3 to the tip at 15, then back to a barb on the left side
    // only.
    root.addChild(line({{0, 3}, {0, 15}, {-5, 10}}, tint, 2));
}

void weight(Node& root, Color tint)
{
    root.addChild(box(15, 23, 2, dark, dark, {0, 0}));
    root.addChild(box(10, 17, 2, steel, dark, {0, 1}));
    root.addChild(box(12, 3, 0.75, tint, dark, {0, 8}));
}

void net(Node& root, Color tint)
{
    root.addChild(box(19, 14, 2, steel, dark, {0, 0}));
    // The turn acts about each strand's own centre, so the strands lean but keep their spacing of
    // 4.
    for (double x : {-6.0, -2.0, 2.0, 6.0})
        root.addChild(box(1, 12, 0.25, tint, dark, {x, 0}, 0.35));
}

void saw(Node& root, Color tint)
{
    auto arm = box(6, 29, 1.5, steel, dark, {0, 1});
    // The teeth are children of the arm, so they follow its position: y = -12 here is -11 in the
    // module. x = 3 is the arm's right edge, which leaves about half of each tooth outside.
    for (double y : {-12.0, -8.0, -4.0, 0.0, 4.0, 8.0, 12.0})
        arm->addChild(box(4, 2, 0.5, SystemColors::lightGray, dark, {3, y}, -0.5));
    root.addChild(arm);
    root.addChild(ring(4, tint, steel, {0, 0}));
}

void drone(Node& root, Color tint)
{
    root.addChild(box(12, 15, 2, steel, dark, {0, 0}));
    // A rotor at each corner: the 6-wide blade shares the centre of a disc 8 across, so it stays
    // within it.
    for (Point at : std::array<Point, 4>{{{-8, -7}, {-8, 7}, {8, -7}, {8, 7}}}) {
        root.addChild(ring(4, dark, steel, at));
        root.addChild(box(6, 1.5, 0.375, tint, dark, at));
    }
}

} // namespace

std::shared_ptr<ShapeNode> shape(Path path, Color fill, Color stroke, double width)
{
    auto node = ShapeNode::make(std::move(path));
    node->setFillColor(fill);
    node->setStrokeColor(stroke);
    node->setLineWidth(width);
    return node;
}

Path centredBox(double width, double height, double corner)
{
    // Starting at minus half the size puts the middle on the origin, so a 17 × 14 box begins at
    // (-8.5, -7). Callers rely on this when they place or turn a piece about its centre.
    return Path::roundedRect(Rect(-width / 2, -height / 2, width, height), corner);
}

Path disc(double radius) { return Path::ellipse(Rect(-radius, -radius, 2 * radius, 2 * radius)); }

std::shared_ptr<ShapeNode> line(std::span<const Point> points, Color color, double width)
{
    Path path;
    // front and subspan(1) both need at least one point, hence the guard.
    if (!points.empty()) {
        path.moveTo(points.front());
        for (Point p : points.subspan(1))
            path.lineTo(p);
    }
    return shape(std::move(path), Color::clear(), color, width);
}

NodePtr module(BattleGear gear)
{
    NodePtr root = Node::make();
    const Color tint = gear.tint();
    // A gear that is to have a figure needs both a drawing function above and a case here; without
    // the case it falls to the default and gets the bare root.
    switch (gear) {
    case BattleGear::malware:
        malware(*root, tint);
        break;
    case BattleGear::hook:
        hook(*root, tint);
        break;
    case BattleGear::weight:
        weight(*root, tint);
        break;
    case BattleGear::net:
        net(*root, tint);
        break;
    case BattleGear::saw:
        saw(*root, tint);
        break;
    case BattleGear::drone:
        drone(*root, tint);
        break;
    default:
        break;
    }
    return root;
}

} // namespace clanktide::GearArt
