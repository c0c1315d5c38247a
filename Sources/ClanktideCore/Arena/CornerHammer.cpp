/*
 * Draws a corner slam hammer and reports the hull of its head. The constructor builds the node
 * tree once, layout places it and rebuilds the pad, and apply poses the swing for one moment. Call
 * apply after each layout, because only apply positions the cast shadow, using the arm's transform
 * and the stored heading. headMaterial reads the hull back from the posed nodes, so it describes
 * whichever pose was set last.
 */
#include "ClanktideCore/Arena/CornerHammer.hpp"

#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Combat/Combat.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Hazards/HazardHulls.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <cmath>
#include <numbers>

namespace clanktide {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::LineCap;
using platform::scene::Node;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr double warningEnd = 0.6;
constexpr double padHalf = HazardHulls::hammerPadHalfSide;
constexpr int padStripeCount = 10;

std::shared_ptr<ShapeNode> outlined(Path path, Color fill, double lineWidth = 1)
{
    auto shape = ShapeNode::make(std::move(path));
    shape->setFillColor(fill);
    shape->setStrokeColor(Palette::outline());
    shape->setLineWidth(lineWidth);
    return shape;
}

std::shared_ptr<ShapeNode> roundLine(Point from, Point to, Color color, double alpha, double lineWidth)
{
    Path line;
    line.moveTo(from);
    line.lineTo(to);
    auto shape = ShapeNode::make(std::move(line));
    shape->setStrokeColor(color);
    shape->setLineWidth(lineWidth);
    shape->setLineCap(LineCap::round);
    shape->setAlpha(alpha);
    return shape;
}

} // namespace

CornerHammer::CornerHammer()
{
    setName("corner-hammer");
    setZPosition(20);

    stripes_ = Node::make();
    addChild(stripes_);

    landing_ = ShapeNode::make(Path::ellipse({-16, -20, 32, 40}));
    landing_->setZPosition(0.2);
    landing_->setStrokeColor(Palette::hazardYellow());
    landing_->setLineWidth(1.5);
    landing_->setFillColor(Color::clear());
    addChild(landing_);

    // A child of this node rather than of the arm, so that apply can let the shadow drift in the
    // same direction whatever the heading.
    castShadow_ = ShapeNode::make(Path::roundedRect(HazardHulls::hammerHeadBounds, 3));
    castShadow_->setZPosition(0.3);
    castShadow_->setFillColor(Color::black());
    castShadow_->setStrokeColor(Color::clear());
    addChild(castShadow_);

    arm_ = Node::make();
    arm_->setZPosition(1);
    shaft_ = Node::make();
    shaft_->addChild(outlined(Path::roundedRect({0, -4, 70, 8}, 1), Palette::steel(), 1.5));
    for (auto line : {roundLine({4, -2.5}, {66, -2.5}, Palette::outline(), 0.9, 1.4),
                      roundLine({4, 2.4}, {66, 2.4}, Color::grey(0.86), 0.85, 0.8)}) {
        line->setZPosition(1);
        shaft_->addChild(line);
    }
    arm_->addChild(shaft_);

    head_ = Node::make();
    head_->setName("hammer-head");
    head_->setPosition({reach, 0});
    headPlate_ = MetalFace::litPlate(ContactGeometry::path(headPolygon()), Palette::steel(), Palette::brush(),
                                     MetalFace::BrushAxis::horizontal);
    head_->addChild(headPlate_);
    for (auto line : {roundLine({-10, -5.7}, {10, -5.7}, Palette::outline(), 0.95, 1.6),
                      roundLine({-10, 5.8}, {10, 5.8}, Color::grey(0.92), 0.95, 1.2)}) {
        line->setZPosition(3);
        head_->addChild(line);
    }
    head_->addChild(outlined(Path::roundedRect({-9, -17, 18, 6}, 1), Palette::tooth()));
    head_->addChild(outlined(Path::roundedRect({-9, 11, 18, 6}, 1), Palette::tooth()));
    // The head hangs from the arm, not from the shaft, so squeezing the shaft does not distort it;
    // in return apply has to slide the head along to the shaft's end.
    arm_->addChild(head_);
    addChild(arm_);

    hinge_ = Node::make();
    hinge_->setZPosition(4);
    hinge_->addChild(outlined(Path::roundedRect({-6, -14, 12, 28}, 4), Palette::steel()));
    hinge_->addChild(outlined(Path::circle({0, -11}, 4), Palette::tooth()));
    hinge_->addChild(outlined(Path::circle({0, 11}, 4), Palette::tooth()));
    addChild(hinge_);

    headPlate_->updateLighting();
}

// The drawn plate and headMaterial both start from this hull, which keeps the picture and the
// reported outline alike.
const Polygon& CornerHammer::headPolygon() { return HazardHulls::hammerHead(); }

void CornerHammer::layout(Point pivot, double heading)
{
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y) || !std::isfinite(heading)) return;
    // buildPad only adds children, so without this a second layout would stack another pad on the
    // first.
    stripes_->removeAllChildren();
    pivot_ = pivot;
    heading_ = heading;

    arm_->setPosition(pivot);
    arm_->setZRotation(heading);
    hinge_->setPosition(pivot);
    hinge_->setZRotation(heading);
    // This is the head's place at rest: pivot (100, 50) gives (170, 50) for heading 0 and (100,
    // 120) for a quarter turn.
    landing_->setPosition({pivot.x + reach * std::cos(heading), pivot.y + reach * std::sin(heading)});
    landing_->setZRotation(heading);
    headPlate_->updateLighting();
    buildPad();
}

void CornerHammer::buildPad()
{
    // Reads the stored pivot, so layout must set pivot_ before calling. The square itself does not
    // turn with the heading.
    const Point corner{pivot_.x - padHalf, pivot_.y - padHalf};
    stripes_->addChild(outlined(Path::roundedRect({corner.x, corner.y, 2 * padHalf, 2 * padHalf}, 4),
                                Palette::hazardBlack(), 2));
    auto crop = CropNode::make();
    auto mask = SpriteNode::make(Color::white(), {2 * padHalf, 2 * padHalf});
    mask->setAnchorPoint({0, 0});
    mask->setPosition(corner);
    crop->setMaskNode(mask);
    // The ten stripes have their centres from -40 to 32 in steps of 8, in a group turned by 45
    // degrees; the crop trims them to the pad's square.
    auto band = Node::make();
    band->setPosition(pivot_);
    band->setZRotation(std::numbers::pi / 4);
    for (int i = 0; i < padStripeCount; ++i) {
        auto stripe =
            SpriteNode::make(i % 2 == 0 ? Palette::hazardYellow() : Palette::hazardBlack(), {90, 8});
        stripe->setPosition({0, -40.0 + 8 * i});
        band->addChild(stripe);
    }
    crop->addChild(band);
    stripes_->addChild(crop);
}

void CornerHammer::apply(double phase, double time)
{
    if (!std::isfinite(time)) time = 0;
    const double lift = Combat::hammerAngle(phase);
    const double s = std::sin(lift), c = std::cos(lift);

    // The cosine of the lift shortens the shaft and draws the head towards the pivot, while the
    // sine enlarges the head. At 30 degrees the shaft's scale is 0.866, the head sits at about
    // 60.6 and its scales are about 1.26 and 1.05.
    shaft_->setXScale(c);
    head_->setPosition({reach * shaft_->xScale(), head_->position().y});
    head_->setXScale(c + 0.78 * s);
    head_->setYScale(1 + 0.1 * s);

    // Needs the head's new position, so it comes after the move above. At rest the shadow lies
    // centred under the head at opacity 0.5; at 30 degrees it is offset by (7.5, -9.5), scaled by
    // 1.11 and faded to 0.36.
    const Point under = arm_->localTransform().apply(head_->position());
    castShadow_->setPosition({under.x + 15 * s, under.y - 19 * s});
    castShadow_->setZRotation(heading_);
    castShadow_->setScale(1 + 0.22 * s);
    castShadow_->setAlpha(0.5 - 0.28 * s);

    // The absolute sine keeps the pad's opacity between 0.55 and 1, with about seven pulses a
    // second. Any phase outside this range, negative ones included, hides the ellipse and holds
    // the pad steady.
    if (phase >= 0 && phase < warningEnd) {
        landing_->setAlpha(0.55);
        stripes_->setAlpha(0.55 + 0.45 * std::abs(std::sin(22 * time)));
    } else {
        landing_->setAlpha(0);
        stripes_->setAlpha(1);
    }
}

AffineTransform CornerHammer::headToHammer() const
{
    // Appends each ancestor's transform, innermost first, and stops before this node, so the
    // result does not include the node's own placement.
    AffineTransform t = head_->localTransform();
    for (const Node* n = head_->parent(); n && n != this; n = n->parent())
        t = t.concatenating(n->localTransform());
    return t;
}

PolygonList CornerHammer::headMaterial() const
{
    PolygonList material;
    headMaterial(material);
    return material;
}

void CornerHammer::headMaterial(PolygonList& into) const
{
    const AffineTransform t = headToHammer();
    const Polygon& polygon = headPolygon();
    // Leaves exactly one polygon whatever the caller passed in, so a list kept between calls can
    // reuse its storage.
    into.resize(1);
    into[0].resize(polygon.size());
    for (std::size_t k = 0; k < polygon.size(); ++k)
        into[0][k] = t.apply(polygon[k]);
}

} // namespace clanktide
