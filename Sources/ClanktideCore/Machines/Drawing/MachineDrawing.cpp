/*
 * Holds the entry that picks how a machine is drawn, and the building pieces its drawing methods
 * share: scaling, lit metal, outlines, rivets, shadows and wheels. `draw` makes one short-lived
 * drawing object, runs either the blueprint path or one hand-written method, and returns the
 * collected handles. Those methods add nodes to `into_` and record in `drawn_` what must later
 * move or be hidden. Wheel ids depend on how many wheels are already recorded, so wheels have to
 * be added one at a time in the drive geometry's order.
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"

#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/BotDriveGeometry.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace clanktide {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::LineJoin;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

constexpr double pi = std::numbers::pi;

// Every length is multiplied by the detail and `addWheel` also divides by it, so zero is ruled
// out. NaN compares false with everything and would slip past `detail <= 0` alone, hence the
// separate finite test.
double checkedDetail(double detail)
{
    if (!std::isfinite(detail) || detail <= 0)
        modelFailure("a machine is drawn at a finite, positive detail");
    return detail;
}

// For pieces without an edge, including the crop masks, where a stroke would widen the area that
// shows.
std::shared_ptr<ShapeNode> filledShape(const Path& path, Color fill, double z = 0)
{
    auto shape = ShapeNode::make(path);
    shape->setFillColor(fill);
    shape->setStrokeColor(Color::clear());
    shape->setZPosition(z);
    return shape;
}

} // namespace

// Construction and the entry -------------------------------------------------------------------

MachineDrawing::MachineDrawing(Node& into, BotKind kind, double detail, std::optional<std::string> edition)
    : into_(into), kind_(kind), detail_(checkedDetail(detail)), edition_(std::move(edition)),
      pointScale_(detail)
{
}

DrawnMachine MachineDrawing::draw(Node& into, BotKind kind, double detail,
                                  const std::optional<std::string>& edition)
{
    MachineDrawing drawing(into, kind, detail, edition);
    // A blueprint takes precedence. Only kinds without one reach the switch, so a new kind needs
    // either a blueprint or a case here.
    if (const BotBlueprint* blueprint = kind.blueprint()) {
        drawing.drawn_.spinRadians = 0;
        drawing.drawBlueprint(*blueprint);
        return drawing.take();
    }
    switch (kind) {
    case BotKind::kilnjaw:
        drawing.drawKilnjaw();
        break;
    case BotKind::slagbar:
        drawing.drawSlagbar();
        break;
    case BotKind::keel:
        drawing.drawKeel();
        break;
    case BotKind::dropforge:
        drawing.drawDropforge();
        break;
    case BotKind::wedge:
        drawing.drawWedge();
        break;
    default:
        missingMachine("machine drawings", kind);
    }
    return drawing.take();
}

// Units and recipes -----------------------------------------------------------------------------

Path MachineDrawing::scaled(const Path& path) const
{
    // Scales about the origin, so distances from it grow along with the shape and pieces scaled
    // one by one still fit together.
    return path.transformed(AffineTransform::identity().scaledBy(detail_, detail_));
}

Rect MachineDrawing::scaled(Rect r) const
{
    // The corner is scaled as well as the size, to match a path scaled the same way: at detail 2,
    // {−24, −36, 48, 54} becomes {−48, −72, 96, 108}.
    return {r.minX() * detail_, r.minY() * detail_, r.width() * detail_, r.height() * detail_};
}

std::shared_ptr<WorldLitPlate> MachineDrawing::plate(const Path& path, Color base, Color streak,
                                                     MetalFace::BrushAxis along, MetalProfile profile) const
{
    // Takes the bounds from the path, which is already scaled. The other overload is for callers
    // that know the box beforehand.
    return MetalFace::litPlate(path, path.boundingBox(), base, streak, along, profile);
}

std::shared_ptr<WorldLitPlate> MachineDrawing::plate(const Path& path, Rect bounds, Color base, Color streak,
                                                     MetalFace::BrushAxis along, MetalProfile profile) const
{
    return MetalFace::litPlate(path, bounds, base, streak, along, profile);
}

NodePtr MachineDrawing::cap(double diameter, Color color) const
{
    // The same colour is passed twice, so the texture has no contrasting streak.
    auto texture =
        MetalFace::linearTexture({diameter, diameter}, color, color, MetalFace::BrushAxis::vertical);
    return std::make_shared<WorldLitCap>(texture, diameter, MetalFace::pointScale());
}

NodePtr MachineDrawing::blade(const Path& path) const
{
    return std::make_shared<WorldLitBlade>(path, detail_);
}

std::shared_ptr<SpriteNode> MachineDrawing::hardwareFace(FactoryArmor::Hardware face, const std::string& key,
                                                         const Path& path) const
{
    // Adds the machine's kind to the request, so callers only supply a key for the piece.
    return FactoryArmor::hardwareFace(face, kind_, key, path);
}

std::string MachineDrawing::keyNumber(double value)
{
    // Sizes that went through the drawing scale and back may miss a whole number by an ulp; the
    // key names a cached texture, so equal sizes must give equal text.
    double stable = std::round(value * 1e9) / 1e9;
    if (stable == 0) stable = 0; // no "-0.0"
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, stable);
    std::string result(text, error == std::errc() ? end : text);
    // `to_chars` writes a whole number without a point, so 12 is completed to "12.0". The "e"
    // leaves exponents such as 1e+20 alone, and the "n" does so for inf and nan.
    if (result.find_first_of(".en") == std::string::npos) result += ".0";
    return result;
}

// Outline, rivets, chips, trails ------------------------------------------------------------------

void MachineDrawing::addOutline(const Path& path, Color color, double z, const std::string& name)
{
    auto outline = ShapeNode::make(path);
    outline->setName(name);
    outline->setFillColor(Color::clear());
    // The line has the same dark steel on every machine; the `color` argument only tints the tab
    // below.
    outline->setStrokeColor(Palette::steel().darkened(0.65));
    // The floor of 0.6 keeps the line from thinning away at small details.
    outline->setLineWidth(std::max(d(0.8), 0.6));
    outline->setGlowWidth(0);
    outline->setAntialiased(true);
    outline->setLineJoin(LineJoin::round);
    outline->setZPosition(z);
    into_.addChild(outline);

    Rect box = path.boundingBox();
    // The tab is centred, 8 units wide, and lies 6 to 8 units in from the low-y edge of the path's
    // box.
    auto tab = filledShape(Path::rect({box.midX() - d(4), box.minY() + d(6), d(8), d(2)}),
                           color.withAlpha(0.6), z + 0.1);
    tab->setName("identity-tab");
    into_.addChild(tab);
}

NodePtr MachineDrawing::rivet(Point point, Color plateColor, double z) const
{
    auto rivet = Node::make();
    rivet->setPosition(scaled(point));
    rivet->setZPosition(z);
    // The dark spot is offset to the lower right and the bright one to the upper left, as if lit
    // from the upper left. The node is returned unattached; the caller adds it.
    rivet->addChild(filledShape(Path::circle({d(1.2), d(-1.4)}, d(0.7)), Color::rgb(0, 0, 0, 0.4), 0));
    rivet->addChild(filledShape(Path::circle({0, 0}, d(1.7)), plateColor.darkened(0.85), 1));
    rivet->addChild(filledShape(Path::circle({d(-0.6), d(0.6)}, d(0.6)), Color::rgb(1, 1, 1, 0.7), 2));
    return rivet;
}

std::shared_ptr<ShapeNode> MachineDrawing::chip(Point point, Color color, double z) const
{
    // The given point is one corner of the triangle, not its centre: a chip at (12, −6) has its
    // other corners at (18, −4.5) and (14, −1).
    Point p = scaled(point);
    const Point corners[] = {p, {p.x + d(6), p.y + d(1.5)}, {p.x + d(2), p.y + d(5)}};
    return filledShape(Path::polygon(corners), color, z);
}

void MachineDrawing::addWeaponTrail(const Path& path, Point pivot, double z)
{
    // The path is relative to the pivot, and both must be scaled already. The trail is a child of
    // `into_` and not of the weapon, so it does not turn along by itself, and it starts hidden.
    auto trail = ShapeNode::make(path);
    trail->setName("accepted-phase-trail");
    trail->setFillColor(Color::clear());
    trail->setStrokeColor(Color::grey(0.88, 0.7));
    trail->setLineWidth(d(0.8));
    trail->setPosition(pivot);
    trail->setZPosition(z);
    trail->setHidden(true);
    into_.addChild(trail);
    drawn_.weaponTrail = trail;
}

// Wheels --------------------------------------------------------------------------------------

std::shared_ptr<ShapeNode> MachineDrawing::wheelDamageMark(CropNode& crop, Rect bounds)
{
    Path scratches;
    // Two bent scratches start at 23% and 61% of the height. In a box from −10 to 10 the first
    // runs through y −5.4, −3 and −6.4. The mark is a child of the crop, so the wheel's mask also
    // trims it.
    for (double y : {bounds.minY() + 0.23 * bounds.height(), bounds.minY() + 0.61 * bounds.height()}) {
        const Point line[] = {{bounds.minX(), y},
                              {bounds.midX(), y + 0.12 * bounds.height()},
                              {bounds.maxX(), y - 0.05 * bounds.height()}};
        scratches.addLines(line);
    }
    auto mark = ShapeNode::make(std::move(scratches));
    mark->setName("wheel-material-damage");
    mark->setFillColor(Color::clear());
    mark->setStrokeColor(Color::grey(0.025));
    mark->setLineWidth(1.4 * MetalFace::pointScale());
    mark->setZPosition(2);
    mark->setHidden(true);
    crop.addChild(mark);
    return mark;
}

std::string MachineDrawing::nextWheelID() const
{
    // The number of recorded rigs is the index of the next wheel: with two recorded, the id is
    // that of wheel 2. A caller must therefore push exactly one rig before the next id is asked
    // for. More drawn wheels than the drive geometry has is a model failure.
    const auto& wheels = BotDriveGeometry::of(kind_).wheels();
    if (drawn_.treadRigs.size() >= wheels.size())
        modelFailure(std::string(kind_.rawValue()) + " has no drive wheel for its wheel " +
                     std::to_string(drawn_.treadRigs.size()));
    return wheels[drawn_.treadRigs.size()].id;
}

std::shared_ptr<SpriteNode> MachineDrawing::cachedShadow(const std::string& key, const Path& path,
                                                         double alpha, double blur) const
{
    // A blur costs far more than the rest of a drawing: the same shadow is baked once.
    struct Baked {
        std::shared_ptr<const Texture> texture;
        Size size;
        Point anchor;
    };
    // The cache lasts as long as the process and is shared by all drawings. On a hit the path,
    // alpha and blur are ignored, so the key must spell out everything that changes the picture.
    // The map has no lock, so calls must not overlap on different threads.
    static std::unordered_map<std::string, Baked> baked;
    auto found = baked.find(key);
    if (found == baked.end()) {
        auto sprite = MetalFace::shadowSprite(path, alpha, blur);
        found = baked.emplace(key, Baked{sprite->texture(), sprite->size(), sprite->anchorPoint()}).first;
    }
    // Each caller gets a sprite of its own over the shared texture, so it can be moved or hidden
    // alone. Size and anchor come from the baked sprite, because the blur makes it differ from the
    // path's box.
    auto shadow = std::make_shared<SpriteNode>(found->second.texture, found->second.size);
    shadow->setColor(Color::white());
    shadow->setAnchorPoint(found->second.anchor);
    return shadow;
}

void MachineDrawing::addWheel(double diameter, Point at)
{
    // Asked for before the rig is pushed at the end, while the count still points at this wheel.
    // The diameter and the position arrive already scaled.
    const std::string id = nextWheelID();
    const double r = diameter / 2;

    // The light host keeps its shadow and highlight in screen directions.
    auto light = Node::make();
    light->setName("wheel-light");
    light->setPosition(at);
    const double blur = std::max(d(3), 2.0);
    auto shadow = cachedShadow(
        "wheel-" + keyNumber(diameter) + "-" + keyNumber(blur),
        Path::ellipse({-0.4 * diameter, -0.275 * diameter, 0.8 * diameter, 0.55 * diameter}), 0.45, blur);
    // Replaces the cached anchor, so that the position on the next line places the middle of the
    // shadow.
    shadow->setAnchorPoint({0.5, 0.5});
    shadow->setPosition({d(2), d(-3)});
    light->addChild(shadow);
    Path arc;
    // A quarter ring from 90 to 180 degrees, the upper left of the wheel. The lower bound of 1
    // keeps the radius positive on tiny wheels.
    arc.addArc({0, 0}, std::max(r - 1.6, 1.0), pi / 2, pi);
    auto rim = ShapeNode::make(std::move(arc));
    rim->setFillColor(Color::clear());
    rim->setStrokeColor(Palette::tireArc());
    rim->setLineWidth(std::max(d(2), 1.5));
    rim->setZPosition(1);
    light->addChild(rim);
    into_.addChild(light);
    // The light is a sibling of the wheel and not its child, so it can be held upright separately.
    // The rig below lists both nodes, since they belong to one wheel.
    drawn_.screenHosts.push_back(light);

    auto wheel = Node::make();
    wheel->setName("wheel");
    wheel->setPosition(at);
    wheel->setZPosition(1);

    Path round = Path::circle({0, 0}, r);
    auto tyre = ShapeNode::make(round);
    tyre->setFillColor(Palette::tire());
    tyre->setStrokeColor(Palette::outline());
    tyre->setLineWidth(std::max(d(1.5), 1.0));
    // Dividing by the detail brings the diameter back to machine units for the key; `keyNumber`
    // rounds away the error this can leave.
    tyre->addChild(
        hardwareFace(FactoryArmor::Hardware::tire, "tire-" + keyNumber(diameter / detail_), round));
    wheel->addChild(tyre);

    // The tread shows on a ring between the tyre's stroke and the hub.
    auto crop = CropNode::make();
    crop->setName("wheel-tread-crop");
    crop->setZPosition(0.01);
    // The hub's radius plus the outer half of its 0.5-unit stroke. With r 9 at detail 1 the ring
    // runs from 3.13 to 8.25, just inside the tyre's 1.5-wide stroke.
    const double inner = 0.32 * r + d(0.25);
    Path ring = Path::circle({0, 0}, r - tyre->lineWidth() / 2);
    // Starts a separate contour, so no line joins the two circles. The inner one is traced in the
    // negative direction to leave a hole for the hub.
    ring.moveTo({inner, 0});
    ring.addArc({0, 0}, inner, 0, -2 * pi, true);
    ring.close();
    crop->setMaskNode(filledShape(ring, Color::white()));
    std::vector<std::shared_ptr<SpriteNode>> stripes;
    for (int i = 0; i < 8; ++i) {
        auto stripe = SpriteNode::make(Color::grey(0.24), {diameter, std::max(d(0.7), 0.6)});
        stripe->setName("wheel-tread-stripe-" + std::to_string(i));
        // Eight stripes an eighth of the diameter apart, starting at the lower edge: for a
        // diameter of 18 they lie at −9, −6.75 and so on up to 6.75. None is placed at 9, which
        // would repeat the first once the pattern wraps.
        stripe->setPosition({0, diameter * i / 8 - r});
        crop->addChild(stripe);
        stripes.push_back(stripe);
    }
    wheel->addChild(crop);

    auto hub = ShapeNode::make(Path::circle({0, 0}, 0.32 * r));
    hub->setName("wheel-hub");
    hub->setFillColor(Palette::steel().darkened(0.55));
    hub->setStrokeColor(Palette::outline());
    hub->setLineWidth(d(0.5));
    auto dome = plate(Path::ellipse({-0.32 * r, -0.32 * r, 0.64 * r, 0.64 * r}), Palette::steel(),
                      Palette::brush(), MetalFace::BrushAxis::vertical, MetalProfile::dome);
    dome->setZPosition(1);
    hub->addChild(dome);
    hub->addChild(filledShape(Path::circle({0, 0}, 0.1 * r), Palette::barDark(), 2));
    wheel->addChild(hub);
    into_.addChild(wheel);

    auto mark = wheelDamageMark(*crop, {-r, -r, diameter, diameter});
    drawn_.treadRigs.push_back(
        {id, {wheel, light}, mark, std::move(stripes), at, diameter, 0, WheelCondition::healthy});
}

void MachineDrawing::addLegacyWheels()
{
    // Walks the same list that `nextWheelID` indexes, so each wheel gets its own id. A rolling
    // radius of 9 gives a diameter of 18 times the detail.
    for (const BotDriveWheel& wheel : BotDriveGeometry::of(kind_).wheels())
        addWheel(2 * wheel.rollingRadius * detail_, scaled(wheel.center));
}

void MachineDrawing::addBlueprintWheel(const BotWheelSpec& spec)
{
    const std::string id = nextWheelID();
    // Both stay in machine units: the texture key uses them as they are, and each drawn length
    // goes through `d`.
    const double w = spec.size.width, h = spec.size.height;
    Path outline = scaled(ContactGeometry::path(spec.localPolygon()));

    auto wheel = Node::make();
    wheel->setName("blueprint-wheel");
    wheel->setPosition(scaled(spec.center));
    wheel->setZPosition(0.5);

    auto tyre = ShapeNode::make(outline);
    tyre->setFillColor(Palette::tire());
    tyre->setStrokeColor(Color::grey(0.16));
    tyre->setLineWidth(d(0.5));
    tyre->addChild(
        hardwareFace(FactoryArmor::Hardware::tire, "tire-" + keyNumber(w) + "-" + keyNumber(h), outline));
    wheel->addChild(tyre);

    auto crop = CropNode::make();
    crop->setMaskNode(filledShape(outline, Color::white()));
    std::vector<std::shared_ptr<SpriteNode>> marks;
    for (int i = 0; i < 8; ++i) {
        auto mark = SpriteNode::make(Color::grey(0.24), {d(w - 1), d(0.9)});
        // The same wrapping pattern as on the legacy wheels, spread over the wheel's height: at
        // height 16 the marks lie 2 units apart, from −8 to 6.
        mark->setPosition({0, d(h) * i / 8 - d(h) / 2});
        // Omni wheels have their marks tilted by 36 degrees, which sets them apart from plain
        // ones.
        if (spec.style == BotWheelStyle::omni) mark->setZRotation(pi / 5);
        crop->addChild(mark);
        marks.push_back(mark);
    }
    wheel->addChild(crop);

    auto hub = plate(Path::rect({d(-w / 4), d(-2), d(w / 2), d(4)}), Palette::steel(), Palette::brush(),
                     MetalFace::BrushAxis::horizontal);
    hub->setZPosition(1);
    wheel->addChild(hub);
    into_.addChild(wheel);

    auto damage = wheelDamageMark(*crop, outline.boundingBox());
    // This wheel has no separate light, so the rig lists one node and nothing joins `screenHosts`.
    // The scaled height stands where a legacy wheel gives its diameter.
    drawn_.treadRigs.push_back(
        {id, {wheel}, damage, std::move(marks), wheel->position(), d(h), 0, WheelCondition::healthy});
}

// Legacy body pieces ----------------------------------------------------------------------------

void MachineDrawing::addLegacyBody(const Path& path, Rect bounds, Color base, Color streak, Color tab,
                                   double outlineZ, const std::string& outlineName)
{
    // The path and bounds must already be scaled. The plate at z 2 lies above the wheels at 1, the
    // panel at 2.3 covers the plate, and the outline goes wherever the caller asks.
    auto body = plate(path, bounds, base, streak, MetalFace::BrushAxis::vertical);
    body->setZPosition(2);
    into_.addChild(body);
    // The whole body counts as one primary panel under the key "main".
    auto panel = FactoryArmor::panel(kind_, edition_, "main", path, true);
    panel->setZPosition(2.3);
    into_.addChild(panel);
    addOutline(path, tab, outlineZ, outlineName);
}

void MachineDrawing::addWeldBead(Point at, double z)
{
    auto bead = ShapeNode::make(Path::ellipse({d(-1.05), d(-0.6), d(2.1), d(1.2)}));
    bead->setFillColor(Color::rgb8(152, 138, 119));
    bead->setStrokeColor(Color::rgb8(81, 74, 68));
    bead->setLineWidth(d(0.25));
    bead->setPosition(scaled(at));
    // A tilt of about 19 degrees, the same for every bead, makes a row of them look like one laid
    // seam.
    bead->setZRotation(-0.34);
    bead->setZPosition(z);
    into_.addChild(bead);
}

} // namespace clanktide
