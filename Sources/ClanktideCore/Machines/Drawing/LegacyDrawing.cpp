/*
 * Draws the five machines that have no blueprint, each from coordinates written out here or taken
 * from its shape class. Each method sets the spin rate and adds a body and the wheels; four of
 * them then build a weapon under one carrier node, while the wedge gets a fixed lip instead.
 * Weapon art is laid out around the carrier's origin, so moving or turning that one node moves the
 * whole weapon. Shadows and trails are siblings of the carrier in `into_`, and they are handed
 * over through `drawn_` next to it.
 */
#include "ClanktideCore/Machines/Drawing/MachineDrawing.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Catalog/KeelShape.hpp"
#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <numbers>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using BrushAxis = MetalFace::BrushAxis;
using Hardware = FactoryArmor::Hardware;

namespace {

constexpr double pi = std::numbers::pi;

// The path must already be scaled, and so must the line width. Callers that want no edge pass a
// clear stroke, which makes the width irrelevant.
std::shared_ptr<ShapeNode> shape(const Path& path, Color fill, Color stroke, double lineWidth, double z)
{
    auto node = ShapeNode::make(path);
    node->setFillColor(fill);
    node->setStrokeColor(stroke);
    node->setLineWidth(lineWidth);
    node->setZPosition(z);
    return node;
}

// Hands back the same node with its concrete type, so a piece can be built, named and added in one
// expression. `atZ` does the same for the z position.
template <class T> std::shared_ptr<T> named(std::shared_ptr<T> node, std::string name)
{
    node->setName(std::move(name));
    return node;
}

template <class T> std::shared_ptr<T> atZ(std::shared_ptr<T> node, double z)
{
    node->setZPosition(z);
    return node;
}

} // namespace

void MachineDrawing::drawKilnjaw()
{
    // 6π radians per second is three full turns a second.
    drawn_.spinRadians = 6 * pi;
    addLegacyWheels();

    const Path hull = scaled(ContactGeometry::path(KilnjawShape::hullPolygon()));
    addLegacyBody(hull, scaled(Rect{-24, -36, 48, 54}), Palette::titanium(), Palette::titaniumStreak(),
                  Palette::player(), 6, "hull");
    // A seam of 25 beads along the centre line, 1.5 units apart, from y −28 up to y 8.
    for (int i = 0; i < 25; ++i)
        addWeldBead({0, -28 + 1.5 * i}, 5);
    for (Point at : {Point{-10, -8}, Point{10, -18}, Point{-8, 6}})
        into_.addChild(rivet(at, Palette::titanium(), 5));
    into_.addChild(chip({12, -6}, Palette::titaniumUnder(), 5));

    // The drum, seen from above as a barrel: its turn shows through teeth, ribs and bands.
    auto carrier = named(Node::make(), "drum-spin");
    // The drum's centre is 44 units ahead of the machine's origin. Everything added to the carrier
    // is measured from there, and the shadow below has to use the same 44.
    carrier->setPosition(scaled(Point{0, 44}));
    carrier->setZPosition(4);
    const Path drum = scaled(ContactGeometry::path(KilnjawShape::drumPolygon()));
    carrier->addChild(named(shape(drum, Palette::steel(), Palette::outline(), d(0.6), 1), "drum"));
    carrier->addChild(atZ(plate(drum, scaled(Rect{-12, -10, 24, 20}), Color::rgb8(174, 119, 67),
                                Color::rgb8(247, 212, 151), BrushAxis::horizontal, MetalProfile::cylinder),
                          2));
    carrier->addChild(atZ(hardwareFace(Hardware::drum, "drum", drum), 2.5));
    carrier->addChild(
        shape(scaled(Path::roundedRect({-10, 2, 20, 2}, 0.8)), Color::grey(0.9, 0.35), Color::clear(), 1, 3));
    auto ribs = named(Node::make(), "drum-axle-ribs");
    ribs->setZPosition(3);
    for (double x : {-8.4, -0.4, 7.6})
        ribs->addChild(shape(scaled(Path::rect({x, -8, 0.8, 16})), Palette::outline().withAlpha(0.55),
                             Color::clear(), 1, 0));
    carrier->addChild(ribs);
    auto bands = CropNode::make();
    bands->setZPosition(5);
    // The mask is the drum's own outline, so a band moved past the edge is cut off there and does
    // not spill over the pods.
    bands->setMaskNode(shape(drum, Color::white(), Color::clear(), 1, 0));
    for (int i = 0; i < 3; ++i) {
        auto band = SpriteNode::make(Color::grey(0.95), {d(20), d(1.3)});
        // The bands start invisible and all at the carrier's centre; whoever holds `drumBands` has
        // to place them and raise their alpha.
        band->setAlpha(0);
        bands->addChild(band);
        drawn_.drumBands.push_back(band);
    }
    carrier->addChild(bands);
    for (double x : {-11.0, 11.0})
        carrier->addChild(shape(scaled(Path::ellipse({x - 1.5, -9, 3, 18})), Palette::steel().darkened(0.65),
                                Palette::brush(), d(0.5), 3));
    for (int i = 0; i < 3; ++i)
        carrier->addChild(named(shape(scaled(KilnjawShape::toothPath(i, {0, 44})),
                                      Palette::tooth().darkened(0.82), Palette::outline(), d(0.35), 4),
                                "drum-tooth-" + std::to_string(i)));
    into_.addChild(carrier);
    drawn_.weaponSpin = carrier;

    Path shadowPath = drum;
    // The tooth is a copy, because its corners are rewritten. The cutting polygons are in machine
    // coordinates while the shadow path is relative to the drum, so a corner at y 54 becomes y 10.
    // Setting the shadow's position to (0, 44) afterwards puts it back.
    for (Polygon tooth : KilnjawShape::cuttingPolygons(0)) {
        for (Point& p : tooth)
            p = {p.x, p.y - 44};
        shadowPath.addPath(scaled(ContactGeometry::path(tooth)));
    }
    // The path and the blur both change with the detail, so the detail has to be part of the cache
    // key.
    auto shadow = cachedShadow("kilnjaw-drum-" + keyNumber(detail_), shadowPath, 0.45, detail_);
    shadow->setZPosition(3);
    shadow->setPosition(scaled(Point{0, 44}));
    into_.addChild(shadow);
    drawn_.weaponShadow = shadow;

    // The pods' inner edges, at x −12 and 12, meet the ends of the 24-unit-wide drum plate, and
    // their z of 7 keeps them above the drum's carrier at 4.
    for (auto [name, box] :
         {std::pair{"pod-left", Rect{-30, 8, 18, 38}}, std::pair{"pod-right", Rect{12, 8, 18, 38}}}) {
        auto pod = named(Node::make(), name);
        pod->setZPosition(7);
        const Path outline = Path::rect(scaled(box));
        pod->addChild(plate(outline, Palette::titanium(), Palette::titaniumStreak(), BrushAxis::vertical));
        into_.addChild(pod);
        pod->addChild(atZ(hardwareFace(Hardware::pod, "pod", outline), 1));
    }
}

void MachineDrawing::drawSlagbar()
{
    drawn_.spinRadians = 4 * pi;
    addLegacyWheels();

    // Half the width of a regular hexagon with corners 34 units from the centre: 29.44² + 17² =
    // 34².
    constexpr double side = 29.444863728670914; // 17√3
    const Point hexagon[] = {{0, 34}, {-side, 17}, {-side, -17}, {0, -34}, {side, -17}, {side, 17}};
    addLegacyBody(scaled(Path::polygon(hexagon)), scaled(Rect{-34, -34, 68, 68}), Palette::bone(),
                  Palette::boneStreak(), Palette::enemy(), 8, "hex");
    for (int i = 0; i < 10; ++i)
        addWeldBead({-14, 8 + 1.5 * i}, 4);
    for (Point at : {Point{-10, 16}, Point{12, 16}, Point{-10, -18}, Point{12, -18}})
        into_.addChild(rivet(at, Palette::bone(), 4));
    into_.addChild(chip({8, 8}, Palette::chip(), 4));

    // A one-sided bar: a single tooth at its left end.
    auto carrier = named(Node::make(), "bar-spin");
    carrier->setZPosition(6);
    const Rect barBox = scaled(Rect{-30, -7, 62, 14});
    // The tooth reaches from x −58 to −26 and the bar starts at −30, so they overlap by 4 units
    // and no gap opens at the joint.
    const Rect toothBox = scaled(Rect{-58, -6, 32, 12});
    const Path bar = Path::rect(barBox);
    const Path tooth = Path::rect(toothBox);
    carrier->addChild(named(shape(bar, Palette::barDark(), Color::clear(), 0, 1), "axle"));
    carrier->addChild(atZ(
        plate(bar, barBox, Color::rgb8(207, 35, 33), Color::rgb8(254, 109, 62), BrushAxis::horizontal), 2));
    carrier->addChild(atZ(hardwareFace(Hardware::bar, "bar", bar), 2.4));
    carrier->addChild(named(shape(tooth, Palette::tooth(), Color::clear(), 0, 3), "tooth-left"));
    carrier->addChild(
        atZ(plate(tooth, toothBox, Palette::tooth(), Palette::toothStreak(), BrushAxis::horizontal), 4));
    carrier->addChild(atZ(hardwareFace(Hardware::cuttingEdge, "insert", tooth), 4.5));
    auto hub = named(shape(Path::circle({0, 0}, d(4.8)), Palette::steel(), Palette::brush(), d(0.65), 5),
                     "bar-rotor-hub");
    hub->addChild(shape(Path::circle({0, 0}, d(1.8)), Palette::barDark(), Palette::outline(), d(0.4), 1));
    carrier->addChild(hub);
    auto ghost = named(shape(tooth, Palette::tooth(), Color::clear(), 0, 2), "tooth-ghost");
    // The ghost is a second tooth outline turned 14 degrees away from the real one. It stays
    // invisible until its alpha is raised.
    ghost->setAlpha(0);
    ghost->setZRotation(-0.24434609527920614); // −14°
    carrier->addChild(ghost);
    auto streak = named(SpriteNode::make(Palette::tooth().withAlpha(0.4), {d(2.4), d(10)}), "tooth-streak");
    // Centred on the tooth's outer end at x −58, the point of the bar that moves fastest.
    streak->setPosition(scaled(Point{-58, 0}));
    streak->setZPosition(5);
    carrier->addChild(streak);
    into_.addChild(carrier);
    drawn_.weaponSpin = carrier;

    // One shadow covers bar and tooth together, which avoids a darker patch where two separate
    // shadows would overlap. Like the carrier it stays at the machine's origin, so both turn about
    // the same point.
    Path shadowPath = bar;
    shadowPath.addPath(tooth);
    auto shadow = cachedShadow("slagbar-bar-" + keyNumber(detail_), shadowPath, 0.55, d(1.5));
    shadow->setZPosition(5);
    into_.addChild(shadow);
    drawn_.weaponShadow = shadow;
}

void MachineDrawing::drawKeel()
{
    drawn_.spinRadians = 6 * pi;
    const Point pentagon[] = {{0, 36}, {16, 8}, {14, -26}, {-14, -26}, {-16, 8}};
    addLegacyBody(scaled(Path::polygon(pentagon)), scaled(Rect{-16, -26, 32, 62}), Palette::carbon(),
                  Palette::steel(), Palette::carbonEdge(), 6, "hull");
    addLegacyWheels();

    // The tail disk behind the machine.
    auto carrier = named(Node::make(), "disk-spin");
    carrier->setPosition(scaled(KeelShape::diskCenter));
    carrier->setZPosition(4);
    const Path disk = Path::circle({0, 0}, d(14));
    carrier->addChild(shape(disk, Palette::steel(), Palette::carbonEdge(), d(0.65), 0));
    carrier->addChild(atZ(plate(disk, Palette::steel(), Palette::brush(), BrushAxis::vertical), 0.2));
    carrier->addChild(atZ(hardwareFace(Hardware::saw, "disk", disk), 0.5));
    carrier->addChild(atZ(cap(d(6), Palette::barDark()), 2));
    // The teeth are collected in the disk's own coordinates, for the trail as well as for the
    // blades.
    Path teeth;
    for (int i = 0; i < 4; ++i) {
        const Path tooth = scaled(KeelShape::toothPath(i));
        carrier->addChild(atZ(named(blade(tooth), "disk-tooth-" + std::to_string(i)), 1));
        teeth.addPath(tooth);
    }
    // `position()` is already scaled, as `addWeaponTrail` expects of its pivot. The z of 3.9 puts
    // the trail just under the disk at 4. This weapon gets no shadow, so `weaponShadow` stays
    // null.
    addWeaponTrail(teeth, carrier->position(), 3.9);
    into_.addChild(carrier);
    drawn_.weaponSpin = carrier;
}

void MachineDrawing::drawDropforge()
{
    // The hammer is no spinner and has a rate of 0, yet its arm is still stored as `weaponSpin` so
    // that the weapon cycle can move it.
    drawn_.spinRadians = 0;
    const Rect square = scaled(Rect{-28, -28, 56, 56});
    addLegacyBody(Path::rect(square), square, Palette::titanium(), Palette::titaniumStreak(),
                  Palette::steel(), 6, "hull");
    addLegacyWheels();

    auto arm = named(Node::make(), "hammer-arm");
    // The arm pivots on the middle of the body's front edge: the square runs from y −28 to 28.
    arm->setPosition(scaled(Point{0, 28}));
    arm->setZPosition(8);
    const Path link = Path::rect(scaled(Rect{-3, 0, 6, 20}));
    arm->addChild(atZ(
        named(plate(link, Palette::barDark(), Palette::brush(), BrushAxis::vertical), "hammer-link"), -1));
    arm->addChild(atZ(hardwareFace(Hardware::actuator, "ram", link), -0.5));
    arm->addChild(atZ(cap(d(7), Palette::steel()), 2));
    const Path dieOutline = scaled(Path::roundedRect({-9, -8, 18, 16}, 2));
    auto die = named(shape(dieOutline, Palette::steel(), Palette::outline(), d(0.65), 0), "hammer-die");
    // The die sits at the far end of the link, which is 20 units long. Its outline is drawn around
    // its own centre.
    die->setPosition(scaled(Point{0, 20}));
    die->addChild(atZ(plate(dieOutline, Palette::steel(), Palette::brush(), BrushAxis::horizontal), 1));
    die->addChild(atZ(hardwareFace(Hardware::die, "die", dieOutline), 1.5));
    auto stripe = SpriteNode::make(Palette::hazardYellow(), {d(2), d(12)});
    stripe->setPosition(scaled(Point{-5, 0}));
    stripe->setZPosition(2);
    die->addChild(stripe);
    arm->addChild(die);
    into_.addChild(arm);
    drawn_.weaponSpin = arm;

    // The die's outline seen from the arm's pivot: centred at y 20 and 16 high, it covers y 12 to
    // 28. If the die moves or changes size, this rectangle must follow.
    addWeaponTrail(scaled(Path::roundedRect({-9, 12, 18, 16}, 2)), arm->position(), 7.9);
}

void MachineDrawing::drawWedge()
{
    // This machine has no moving weapon, so the weapon carrier, its shadow and its trail all stay
    // null.
    drawn_.spinRadians = 0;
    const Point trapezoid[] = {{-32, 30}, {32, 30}, {18, -28}, {-18, -28}};
    addLegacyBody(scaled(Path::polygon(trapezoid)), scaled(Rect{-32, -28, 64, 58}), Palette::steel(),
                  Palette::brush(), Palette::steel(), 6, "hull");

    // The lip shares the body's front corners at y 30 but narrows faster towards the back: at y 16
    // it is 24 units to each side, where the body is still about 28.6.
    const Point lipCorners[] = {{-32, 30}, {32, 30}, {24, 16}, {-24, 16}};
    const Path lipPath = scaled(Path::polygon(lipCorners));
    auto lip = named(shape(lipPath, Palette::steel(), Color::clear(), 1, 7), "wedge-lip");
    lip->addChild(plate(lipPath, Palette::tooth(), Palette::brush(), BrushAxis::horizontal));
    for (double x : {-22.0, 22.0}) {
        auto stripe = SpriteNode::make(Palette::hazardYellow(), {d(8), d(2)});
        stripe->setPosition(scaled(Point{x, 27}));
        stripe->setZPosition(1);
        lip->addChild(stripe);
    }
    into_.addChild(lip);
    addLegacyWheels();
}

} // namespace clanktide
