/*
 * Builds the saw's drawing as a still mount and guard beside a turning blade node, and gives out
 * the matching cutting polygons. Callers turn the blade, and cuttingMaterial reads the saw's
 * position and the blade's rotation afresh at each call, so no stored hull can fall behind the
 * drawing. layout has to place the saw before those polygons lie where it stands in the arena.
 */
#include "ClanktideCore/Arena/WallSaw.hpp"

#include "ClanktideCore/Arena/ArenaBackdrop.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::scene::LineCap;
using platform::scene::Node;
using platform::scene::PhysicsBody;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr double pi = std::numbers::pi;
// The saw stands this far in from the playfield's right side.
constexpr double wallInset = 36;

std::shared_ptr<ShapeNode> shape(Path path, Color fill, Color stroke, double lineWidth)
{
    auto node = ShapeNode::make(std::move(path));
    node->setFillColor(fill);
    node->setStrokeColor(stroke);
    node->setLineWidth(lineWidth);
    return node;
}

} // namespace

WallSaw::WallSaw() : radius_(HazardHulls::sawBladeRadius)
{
    setName("wall-saw");
    setZPosition(8);

    mount_ = shape(Path::roundedRect({-4, -8, 8, 16}, 1), Palette::steel(), Palette::outline(), 1.5);
    mount_->setName("mount");
    addChild(mount_);

    // The half circle on the wall's side. Its radius equals wallInset, so once laid out its line
    // touches the playfield's right edge.
    Path arc;
    arc.addArc({0, 0}, 36, -pi / 2, pi / 2);
    auto guard = shape(std::move(arc), Color::clear(), Palette::steel(), 4);
    guard->setLineCap(LineCap::round);
    guard->setName("guard");
    addChild(guard);

    blade_ = Node::make();
    blade_->setName("blade");
    blade_->addChild(shape(Path::circle({0, 0}, radius_), Palette::hazardBlack(), Palette::steel(), 2));
    blade_->addChild(shape(Path::circle({0, 0}, 6), Palette::steel(), Palette::outline(), 1));
    const Path toothPath = ContactGeometry::path(toothPolygon());
    for (int i = 0; i < HazardHulls::sawToothCount; ++i) {
        const double a = HazardHulls::sawToothAngle(i);
        auto tooth = shape(toothPath, Palette::tooth(), Palette::outline(), 0.8);
        tooth->setName("saw-tooth");
        // The teeth stand around the centre at one distance. The quarter turn added below keeps
        // each in the same attitude to its radius: at a = 0 the tooth sits at (distance, 0),
        // turned by pi / 2.
        tooth->setPosition(
            {HazardHulls::sawToothDistance * std::cos(a), HazardHulls::sawToothDistance * std::sin(a)});
        tooth->setZRotation(a + pi / 2);
        blade_->addChild(tooth);
    }
    auto glint = SpriteNode::make(Color::white(), {2.2, 7});
    glint->setName("saw-glint");
    glint->setAlpha(0.9);
    glint->setPosition({HazardHulls::sawToothDistance, 0});
    glint->setZPosition(2);
    blade_->addChild(glint);
    addChild(blade_);

    PhysicsBody body;
    body.categoryBitMask = categoryBitMask;
    body.collisionBitMask = collisionBitMask;
    body.contactTestBitMask = contactTestBitMask;
    body.friction = 0.4;
    setPhysicsBody(body);
}

void WallSaw::layout(Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
    const Rect field = ArenaBackdrop::playfield(size);
    setPosition({field.maxX() - wallInset, field.midY()});
    // The mount is 8 wide, so it spans 24 to 32 from the blade's centre and ends 4 short of the
    // playfield's edge at 36.
    mount_->setPosition({28, 0});
}

PolygonList WallSaw::cuttingMaterial() const
{
    // Just the blade's rotation goes in, so the saw node itself must stay unturned and unscaled
    // for the hull to match the drawing.
    return HazardHulls::sawCuttingMaterial(position(), blade_->zRotation());
}

void WallSaw::cuttingMaterial(PolygonList& into) const
{
    HazardHulls::sawCuttingMaterial(position(), blade_->zRotation(), into);
}

const Polygon& WallSaw::toothPolygon() { return HazardHulls::sawTooth(); }

double WallSaw::toothRadius() { return HazardHulls::sawToothRadius(); }

} // namespace clanktide
