/*
 * Builds the arena's scenery as a tree of scene nodes around and on the playfield. Installing
 * finds or creates the one backdrop of a scene and lays it out; a layout for a new size throws the
 * whole tree away and runs the builders one after another. They share helpers for metal plates,
 * fasteners and lenses, and the z values they pass, not the order of the calls, settle which part
 * covers which. Once the tree is complete its metal is lit in one pass. Contact shadows and the
 * lens texture live in statics and are shared between layouts and backdrops.
 */
#include "ClanktideCore/Arena/ArenaBackdrop.hpp"

#include "ClanktideCore/Arena/ArenaField.hpp"
#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "ClanktideCore/Machines/MetalFace.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace clanktide {

using MetalFace::BrushAxis;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::LabelNode;
using platform::scene::Node;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

std::shared_ptr<ShapeNode> filledShape(Path path, Color fill, double z)
{
    // The clear stroke leaves only the fill visible.
    auto shape = ShapeNode::make(std::move(path));
    shape->setFillColor(fill);
    shape->setStrokeColor(Color::clear());
    shape->setZPosition(z);
    return shape;
}

// For open segments the callers pass a clear fill, so that just the line shows.
std::shared_ptr<ShapeNode> strokedShape(Path path, Color fill, Color stroke, double width, double z)
{
    auto shape = ShapeNode::make(std::move(path));
    shape->setFillColor(fill);
    shape->setStrokeColor(stroke);
    shape->setLineWidth(width);
    shape->setZPosition(z);
    return shape;
}

// A sprite of a plain colour anchored at its lower left corner.
std::shared_ptr<SpriteNode> cornerSprite(Color color, Point at, Size size, double z)
{
    auto sprite = SpriteNode::make(color, size);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(at);
    sprite->setZPosition(z);
    return sprite;
}

// Bitmap pixels for `points` at scale `s`: a side below 3 becomes 2.
int bitmapSide(double points, double s)
{
    // Rounding up keeps the bitmap from falling short of its area: 800.5 points at scale 1 give
    // 801 pixels.
    double pixels = std::ceil(points * s);
    return pixels < 3 ? 2 : int(pixels);
}

// Keyed by the exact plate width and height in points. Entries are added but not removed, so the
// map grows with each new plate size, for instance when rails are rebuilt for another window size.
std::map<std::pair<double, double>, std::shared_ptr<const Texture>>& contactShadows()
{
    static std::map<std::pair<double, double>, std::shared_ptr<const Texture>> shadows;
    return shadows;
}

// The lens: a dark glass disc with a cold ring, a highlight and a glint.
const std::shared_ptr<const Texture>& lensTexture()
{
    // Drawn on the first call and reused afterwards, whatever diameter a lens is shown at.
    static const std::shared_ptr<const Texture> lens = [] {
        Bitmap bitmap(64, 64);
        {
            Canvas c(bitmap);
            // The clip keeps the square's corners transparent, so the sprite looks round.
            c.clip(Path::ellipse({1, 1, 62, 62}));
            platform::graphics::Gradient glass{{{0, Color::rgb(0.28, 0.48, 0.56)},
                                                {0.55, Color::rgb(0.025, 0.065, 0.08)},
                                                {1, Color::grey(0.015)}}};
            // The gradient starts at (20, 45), off the disc's centre and inside the highlight
            // ellipse drawn below, so the glass is brightest around its reflection.
            c.drawRadialGradient(glass, {20, 45}, 0, {32, 32}, 35, {false, true});
            c.setStrokeColor(Color::rgb(0.52, 0.81, 0.87, 0.8));
            c.setLineWidth(2);
            c.stroke(Path::ellipse({3, 3, 58, 58}));
            c.setFillColor(Color::rgb(1, 1, 1, 0.88));
            c.fill(Path::ellipse({13, 40, 16, 9}));
            c.setFillColor(Color::rgb(0.3, 0.78, 1.0, 0.7));
            c.fill(Path::ellipse({39, 13, 5, 5}));
        }
        return Texture::fromBitmap(std::move(bitmap));
    }();
    return lens;
}

} // namespace

ArenaBackdrop::ArenaBackdrop()
{
    setName(std::string(nodeName));
    // Puts the scenery behind siblings that sit at z 0 or above.
    setZPosition(-0.5);
    // Everything but the lights stays still between layouts.
    setDrawingCached(true);
}

// Can be called again at any time: the backdrop is found by its name and reused, and the layout
// does nothing if the size has not changed.
std::shared_ptr<ArenaBackdrop> ArenaBackdrop::install(platform::scene::Scene& scene)
{
    auto backdrop = scene.childNodeAs<ArenaBackdrop>(nodeName);
    if (!backdrop) {
        backdrop = make();
        scene.addChild(backdrop);
    }
    backdrop->layout(scene.size());
    return backdrop;
}

void ArenaBackdrop::layout(Size size)
{
    // A size that cannot be built leaves the previous scenery standing instead of emptying the
    // arena; an unchanged size is spared the costly rebuild.
    if (!ArenaLayout::isBuildable(size) ||
        (size.width == builtSize_.width && size.height == builtSize_.height))
        return;
    builtSize_ = size;
    // The light lists and centres are emptied together with the children, or they would still
    // describe the lights of the previous layout.
    removeAllChildren();
    boundaryLights_.clear();
    crowdLights_.clear();
    boundaryCenters_.clear();

    // s is the whole scene and p the playfield inside it; most builders work in the margin between
    // the two.
    const Rect s{0, 0, size.width, size.height};
    const Rect p = playfield(size);
    addFrame(s, p, Field::steel, 0);
    addApron(s, p);
    addFloor(p);
    addRecess(p);
    addRail(s, p);
    addBoundaryLights(p);
    addStadium(p);
    addServiceApron(p);
    addSafetyWall(s.insetBy(6, 6));
    addHazardMounts(p, size);
    auto spawn = spawnPoints(size);
    // Both zones face the playfield's centre, so the two arrows point into the arena.
    addSpawn(spawn.player, p.center(), true, 8);
    addSpawn(spawn.opponent, p.center(), false, 8);
    addSlotCovers(p);
    addPitBays(p);

    // The backdrop never turns: its metal is lit once.
    for (const auto& node : MetalFace::lightingNodes(*this)) {
        // Has to run after the builders, because the nodes are collected from the finished tree. A
        // plate updates itself, while a cap needs its world rotation written into its heading
        // uniform.
        if (auto* plate = node->as<WorldLitPlate>())
            plate->updateLighting();
        else if (auto* cap = node->as<WorldLitCap>())
            cap->headingUniform()->setFloat(cap->worldRotation());
    }
    refreshStadiumLights();
}

// ---- Shared pieces ----

std::shared_ptr<const Texture> ArenaBackdrop::contactShadow(Size plate)
{
    auto& shadows = contactShadows();
    auto key = std::make_pair(plate.width, plate.height);
    if (auto found = shadows.find(key); found != shadows.end()) return found->second;
    // The same corner rule as in addMetalPlate, so that shadow and plate have matching outlines.
    // The radius is 14% of the shorter side, at most 2.5: a 50 by 16 plate gets 2.24, a 22 by 30
    // plate would get 3.08 and is held at 2.5.
    double r = std::min(std::min(plate.width, plate.height) * 0.14, 2.5);
    auto sprite = MetalFace::shadowSprite(Path::roundedRect({0, 0, plate.width, plate.height}, r), 0.26, 2);
    std::shared_ptr<const Texture> texture = sprite ? sprite->texture() : nullptr;
    // A failed shadow is not stored, so the next plate of that size tries again. The caller then
    // gets null and draws the plate without a shadow.
    if (texture) shadows.emplace(key, texture);
    return texture;
}

size_t ArenaBackdrop::contactShadowCount() { return contactShadows().size(); }

// Stacks up to three nodes: the shadow at z - 0.1, a flat fill at z and the lit plate at z + 0.1.
// Parts meant to lie on the plate therefore need a z above z + 0.1. The returned plate is already
// a child; callers use it only to give it a name.
std::shared_ptr<WorldLitPlate> ArenaBackdrop::addMetalPlate(Rect rect, Color base, double z, bool shadow)
{
    double r = std::min(std::min(rect.width(), rect.height()) * 0.14, 2.5);
    Path path = Path::roundedRect(rect, r);
    if (shadow) {
        if (auto texture = contactShadow(rect.size)) {
            // The sprite is 6 points larger than the plate on each side, to leave room for the
            // soft edge, and is shifted right and down.
            auto sprite = std::make_shared<SpriteNode>(texture, Size{rect.width() + 12, rect.height() + 12});
            sprite->setPosition({rect.midX() + 1.5, rect.midY() - 2});
            sprite->setZPosition(z - 0.1);
            addChild(sprite);
        }
    }
    addChild(filledShape(path, base, z));
    // The brushing runs along the longer side; a square counts as horizontal.
    auto axis = rect.width() >= rect.height() ? BrushAxis::horizontal : BrushAxis::vertical;
    auto plate = MetalFace::litPlate(path, base, base.blended(0.24, Color::white()), axis);
    plate->setZPosition(z + 0.1);
    addChild(plate);
    return plate;
}

// Builds a screw head from a dark rim, a disc, a highlight and a slot, using z up to z + 0.3. The
// rim lies 0.8 outside r, so a radius of 2.4 covers 3.2 points around the centre.
void ArenaBackdrop::addFastener(Point c, double r, double z)
{
    addChild(strokedShape(Path::circle(c, r + 0.8), Color::grey(0.035), Color::grey(0.4, 0.7), 0.6, z));
    addChild(filledShape(Path::circle(c, r), Color::grey(0.48), z + 0.1));
    addChild(
        strokedShape(ArenaLayout::segment({c.x - 0.65 * r, c.y + 0.55 * r}, {c.x + 0.25 * r, c.y + 0.55 * r}),
                     Color::clear(), Color::grey(0.95, 0.9), 0.6, z + 0.2));
    addChild(
        strokedShape(ArenaLayout::segment({c.x - 0.5 * r, c.y - 0.25 * r}, {c.x + 0.5 * r, c.y + 0.25 * r}),
                     Color::clear(), Color::grey(0.055), 0.7, z + 0.3));
}

void ArenaBackdrop::addLens(Point center, double diameter, double z)
{
    const auto& lens = lensTexture();
    // Without a usable texture the lens is left out and its plate stays bare.
    if (!lens || lens->image().isEmpty()) return;
    auto sprite = std::make_shared<SpriteNode>(lens, Size{diameter, diameter});
    sprite->setPosition(center);
    sprite->setZPosition(z);
    addChild(sprite);
}

// ---- Builders ----

void ArenaBackdrop::addFrame(Rect rect, Rect opening, Color color, double z)
{
    // The bands below and above take the full width, corners included; the side bands are only as
    // tall as the opening. So the four meet without overlapping.
    addChild(cornerSprite(color, rect.origin, {rect.width(), opening.minY() - rect.minY()}, z));
    addChild(
        cornerSprite(color, {rect.minX(), opening.maxY()}, {rect.width(), rect.maxY() - opening.maxY()}, z));
    addChild(cornerSprite(color, {rect.minX(), opening.minY()},
                          {opening.minX() - rect.minX(), opening.height()}, z));
    addChild(cornerSprite(color, {opening.maxX(), opening.minY()},
                          {rect.maxX() - opening.maxX(), opening.height()}, z));
}

void ArenaBackdrop::addApron(Rect rect, Rect opening)
{
    // Limits the longer side to 2048 pixels and never enlarges: a scene 4096 points wide is drawn
    // at 0.5, one of 1000 points at 1.
    double s = std::min(2048 / std::max(rect.width(), rect.height()), 1.0);
    Bitmap bitmap(bitmapSide(rect.width(), s), bitmapSide(rect.height(), s));
    // Without a bitmap the arena simply has no apron; the plain frame beneath it remains.
    if (bitmap.isEmpty()) return;
    {
        Canvas c(bitmap);
        // After the scale and the shift the drawing below can use scene coordinates.
        c.scale(s, s);
        c.translate(-rect.minX(), -rect.minY());
        // A dark border that thickens towards the playfield edge: rings of width 1, each filled
        // as its four sides, which is the stroke of the rectangle without rasterising its inside.
        for (int k = 1; k <= 15; ++k) {
            // The opacity grows with the square of the ring number: about 0.004 at k = 1, 0.26 at
            // k = 8 and the full 0.92 at k = 15.
            double a = 0.92 * (k / 15.0) * (k / 15.0);
            c.setFillColor(Color::rgb(0.08, 0.10, 0.12, a));
            Rect outer = rect.insetBy(k, k), inner = rect.insetBy(k + 1, k + 1);
            // A small rectangle runs out of room before ring 15; the rings further in would be
            // empty too.
            if (outer.isNull() || inner.isNull()) break;
            c.fillRect({outer.minX(), outer.minY(), outer.width(), 1});
            c.fillRect({outer.minX(), inner.maxY(), outer.width(), 1});
            c.fillRect({outer.minX(), inner.minY(), 1, inner.height()});
            c.fillRect({inner.maxX(), inner.minY(), 1, inner.height()});
        }
        // Must follow the rings, since it wipes out whatever part of them reaches into the
        // playfield, and must come before the glows, which paint only on what is left.
        c.clearRect(opening);
        // Team glows at the playfield's corners, only where the border is.
        c.setBlendMode(platform::graphics::BlendMode::sourceAtop);
        // The glows are centred 7 points outside each corner, exactly where addStadium puts its
        // corner lenses.
        for (double x : {opening.minX() - 7, opening.maxX() + 7}) {
            Color team = x < rect.midX() ? Field::teamBlue() : Field::teamRed();
            auto glow = platform::graphics::Gradient::between(team.withAlpha(0.24), team.withAlpha(0));
            for (double y : {opening.minY() - 7, opening.maxY() + 7}) {
                // Nothing is painted past the gradient's end: only its square needs the work.
                c.save();
                // The square's side of 44 is twice the gradient's radius of 22; the two have to
                // change together.
                c.clip(Rect{x - 22, y - 22, 44, 44});
                c.drawRadialGradient(glow, {x, y}, 0, {x, y}, 22);
                c.restore();
            }
        }
    }
    // The sprite is sized in points, so a bitmap reduced to fit the limit is stretched back over
    // the whole area.
    auto apron = std::make_shared<SpriteNode>(Texture::fromBitmap(std::move(bitmap)), rect.size);
    apron->setName("stadium-feathered-apron");
    apron->setAnchorPoint({0, 0});
    apron->setPosition(rect.origin);
    apron->setZPosition(0.01);
    addChild(apron);
}

void ArenaBackdrop::addFloor(Rect p) { addChild(ArenaFloor::makeSprite(p, clearFloor_)); }

void ArenaBackdrop::addRecess(Rect p)
{
    // Dark strips at the top and left and light ones at the bottom and right make the floor look
    // sunk below its frame.
    addChild(cornerSprite(Field::recess, {p.minX(), p.maxY() - 3}, {p.width(), 3}, 2));
    addChild(cornerSprite(Field::recessSide, p.origin, {3, p.height()}, 2));
    addChild(cornerSprite(Field::catchLight, p.origin, {p.width(), 2}, 2));
    addChild(cornerSprite(Field::catchLight, {p.maxX() - 2, p.minY()}, {2, p.height()}, 2));
}

void ArenaBackdrop::addRail(Rect rect, Rect inner)
{
    const Color railColor = Color::rgb(0.075, 0.085, 0.095);
    auto addJoints = [&](const Path& dark, const Path& light) {
        // A rail too short for joints adds no empty nodes.
        if (dark.isEmpty()) return;
        addChild(filledShape(dark, Color::grey(0.018), 3.5));
        addChild(filledShape(light, Color::grey(0.25, 0.45), 3.6));
    };
    // The rails are 10 thick and start 5 in from the scene's edge, hence 15 on the far side.
    for (double y : {rect.minY() + 5, rect.maxY() - 15}) {
        addMetalPlate({inner.minX(), y, inner.width(), 10}, railColor, 3, false);
        Path dark, light;
        // Each joint is a dark gap of 1.2 with a light edge of 0.6 beside it. Gathering them in
        // two paths costs two nodes for a rail, however many joints it has.
        for (double x : ArenaLayout::railJoints(inner.minX(), inner.maxX())) {
            dark.addRect({x, y + 2, 1.2, 6});
            light.addRect({x + 1.2, y + 2, 0.6, 6});
        }
        addJoints(dark, light);
    }
    for (double x : {rect.minX() + 5, rect.maxX() - 15}) {
        addMetalPlate({x, inner.minY(), 10, inner.height()}, railColor, 3, false);
        Path dark, light;
        for (double y : ArenaLayout::railJoints(inner.minY(), inner.maxY())) {
            dark.addRect({x + 2, y, 6, 1.2});
            light.addRect({x + 2, y + 1.2, 6, 0.6});
        }
        addJoints(dark, light);
    }

    // Hazard-striped corners: yellow bars with dark dashes over them.
    Rect h = inner.insetBy(-4, -4);
    // Eight-point dashes every 16 points put six on each 96-point bar. The bars lie just outside
    // the playfield's upper and lower edges, and the dashes use a higher z to cover them.
    Path stripes, dashes;
    for (Point at : {Point{h.minX(), h.maxY() - 4}, Point{h.minX(), h.minY()},
                     Point{h.maxX() - 96, h.maxY() - 4}, Point{h.maxX() - 96, h.minY()}})
        stripes.addRect({at.x, at.y, 96, 4});
    for (double start : {h.minX(), h.maxX() - 96})
        for (double x = start; x < start + 96; x += 16) {
            dashes.addRect({x, h.maxY() - 4, 8, 4});
            dashes.addRect({x, h.minY(), 8, 4});
        }
    addChild(filledShape(stripes, Field::hazard, 5));
    addChild(filledShape(dashes, Field::hazardInk, 6));

    // Bolts along all four edges of the frame.
    Path bolts, highlights;
    auto bolt = [&](double x, double y) {
        // The highlight sits up and to the left of the bolt's centre, in keeping with the light on
        // the recess.
        bolts.addEllipse({x - 2.2, y - 2.2, 4.4, 4.4});
        highlights.addEllipse({x - 1.6, y + 0.2, 1.6, 1.6});
    };
    for (double x : ArenaLayout::railBolts(rect.minX(), rect.maxX())) {
        bolt(x, rect.minY() + 7);
        bolt(x, rect.maxY() - 7);
    }
    for (double y : ArenaLayout::railBolts(rect.minY(), rect.maxY())) {
        bolt(rect.minX() + 7, y);
        bolt(rect.maxX() - 7, y);
    }
    if (bolts.isEmpty()) return;
    addChild(filledShape(bolts, Field::bolt, 7));
    addChild(filledShape(highlights, Color::rgb(1, 1, 1, 0.7), 8));
}

void ArenaBackdrop::addStadium(Rect p)
{
    // The upper band is one piece, but the lower side has two of 144 points, leaving the middle to
    // the service apron. The pieces stay clear of that plate while the playfield is at least 482
    // points wide.
    addSeatingBand({p.minX() + 32, p.maxY() + 6, p.width() - 64, 4}, true);
    addSeatingBand({p.minX() + 32, p.minY() - 10, 144, 4}, true);
    addSeatingBand({p.maxX() - 176, p.minY() - 10, 144, 4}, true);
    addSeatingBand({p.minX() - 10, p.minY() + 32, 4, p.height() - 64}, false);
    addSeatingBand({p.maxX() + 6, p.minY() + 32, 4, p.height() - 64}, false);
    for (Point pod : {Point{p.minX() - 7, p.minY() - 7}, Point{p.minX() - 7, p.maxY() + 7},
                      Point{p.maxX() + 7, p.minY() - 7}, Point{p.maxX() + 7, p.maxY() + 7}}) {
        addMetalPlate({pod.x - 4, pod.y - 4, 8, 8}, Color::grey(0.19), 5.2, false);
        addLens(pod, 5.8, 5.8);
    }
}

void ArenaBackdrop::addSeatingBand(Rect b, bool horizontal)
{
    addChild(cornerSprite(Color::grey(0.045), b.origin, b.size, 5.2));
    // With lengths measured along and across the band, one loop serves both directions; x and y
    // are swapped back when a seat is placed.
    double along = horizontal ? b.width() : b.height(), across = horizontal ? b.height() : b.width();
    int columns = int(std::floor(along / 9));
    // The bands used here are 4 points deep, which would round down to no rows, so at least one is
    // kept.
    int rows = std::max(int(std::floor(across / 5)), 1);
    std::array<Path, 3> seats;
    Path heads;
    for (int c = 0; c < columns; ++c) {
        // Skips two columns in every eleven. A band of 144 points has 16 columns; 0, 1, 11 and 12
        // are aisles, which leaves 12 seats.
        if (c % 11 <= 1) continue; // aisles
        for (int j = 0; j < rows; ++j) {
            double a = c * 9 + 3, t = (j + 0.5) * across / rows;
            double x = b.minX() + (horizontal ? a : t), y = b.minY() + (horizontal ? t : a);
            // Seats are sorted by colour into three paths, so a band needs at most three seat
            // nodes and one for the heads.
            seats[size_t((c + j) % 3)].addEllipse({x - 2, y - 1.5, 4, 3});
            heads.addEllipse({x - 0.9, y - 0.7, 1.8, 1.8});
        }
    }
    const std::array<Color, 3> seatColors{Color::rgb(0.19, 0.28, 0.36), Color::rgb(0.36, 0.25, 0.19),
                                          Color::grey(0.29)};
    for (size_t i = 0; i < seats.size(); ++i)
        if (!seats[i].isEmpty()) addChild(filledShape(seats[i], seatColors[i], 5.4));
    if (!heads.isEmpty()) addChild(filledShape(heads, Color::grey(0.45, 0.8), 5.6));
    addCrowdLights(b, horizontal);
}

void ArenaBackdrop::addServiceApron(Rect p)
{
    addMetalPlate({p.midX() - 65, p.minY() - 10, 130, 7}, Color::grey(0.055), 5.2, false);
    auto caption = LabelNode::make("CLANKTIDE");
    // The font made at size 14 only supplies its name; the size shown is the one set next.
    caption->setFontName(PitTheme::font(14, platform::graphics::FontWeight::bold).postScriptName());
    caption->setFontSize(5.5);
    caption->setFontColor(Color::grey(0.72));
    caption->setPosition({p.midX(), p.minY() - 9});
    caption->setZPosition(5.5);
    addChild(caption);
}

void ArenaBackdrop::addSafetyWall(Rect wall)
{
    for (int k = 0; k < 4; ++k) {
        auto [a, b] = ArenaLayout::wallSide(wall, k);
        Point d{b.x - a.x, b.y - a.y};
        // Widens the segment by 3 on all sides into a strip 6 thick; a side of 100 points becomes
        // 106 by 6. The minimum and the absolute values make it work whichever way the segment
        // runs.
        auto cap = addMetalPlate(
            {std::min(a.x, b.x) - 3, std::min(a.y, b.y) - 3, std::abs(d.x) + 6, std::abs(d.y) + 6},
            Color::rgb(0.18, 0.21, 0.23), 7, false);
        cap->setName("arena-rail-cap-" + std::to_string(k));
        addChild(strokedShape(ArenaLayout::segment(a, b), Color::clear(), Color::rgb(0.54, 0.73, 0.79, 0.36),
                              3.5, 8));
        auto glowLine = strokedShape(ArenaLayout::segment(a, b), Color::clear(),
                                     Color::rgb(0.8, 0.93, 1.0, 0.95), 1.2, 9);
        glowLine->setGlowWidth(1.8);
        addChild(glowLine);
        // Six clamps at fifths of the side, both ends included. Their names carry the side and the
        // position, as in "arena-rail-clamp-2-0" for the first clamp of the third side.
        for (int i = 0; i <= 5; ++i) {
            Point at{a.x + d.x * i / 5, a.y + d.y * i / 5};
            auto clamp = addMetalPlate({at.x - 3, at.y - 3, 6, 6}, Color::grey(0.28), 10, false);
            clamp->setName("arena-rail-clamp-" + std::to_string(k) + "-" + std::to_string(i));
            addFastener(at, 1.7, 11);
        }
        // The intervals are one fewer than the marks: 4 intervals give 5 marks. The count must not
        // be 0, since the loop divides by it.
        int m = ArenaLayout::wallMarkIntervals(std::hypot(d.x, d.y));
        // Relies on wallSide giving sides 0 and 2 along x and sides 1 and 3 along y, so that each
        // mark is longer in its wall's direction.
        bool alongX = k % 2 == 0;
        double mw = alongX ? 3.4 : 2.2, mh = alongX ? 2.2 : 3.4;
        Path marks;
        for (int i = 0; i <= m; ++i) {
            Point at{a.x + d.x * i / m, a.y + d.y * i / m};
            marks.addRoundedRect({at.x - mw / 2, at.y - mh / 2, mw, mh}, 0.6, 0.6);
        }
        addChild(filledShape(marks, Color::grey(0.58), 9.5));
    }
}

void ArenaBackdrop::addHazardMounts(Rect p, Size size)
{
    const double scale = MetalFace::pointScale();
    // The same grey at both ends leaves the cap's shading to its lighting.
    auto cap = [&](Point at, double diameter, double grey, double z) {
        auto texture = MetalFace::linearTexture({diameter, diameter}, Color::grey(grey), Color::grey(grey),
                                                BrushAxis::vertical);
        auto node = std::make_shared<WorldLitCap>(texture, diameter, scale);
        node->setPosition(at);
        node->setZPosition(z);
        addChild(node);
    };
    auto mount = [&](Point at) {
        addChild(strokedShape(Path::circle(at, 29), Color::grey(0.04), Color::grey(0.48, 0.7), 2, 2));
        cap(at, 57, 0.28, 2.1);
        addChild(strokedShape(Path::circle(at, 22), Color::grey(0.045), Color::grey(0.12), 1.5, 2.2));
        // Puts the fasteners on the diagonals 25 points from the centre, as 17.678 times the root
        // of 2 is 25. That is between the inner ring at 22 and the cap's edge at 28.5.
        constexpr double o = 17.678;
        for (Point offset : {Point{o, o}, Point{-o, o}, Point{-o, -o}, Point{o, -o}})
            addFastener({at.x + offset.x, at.y + offset.y}, 1.4, 3);
    };
    // The positions come from HazardLayout for the same scene size, so the fittings move with the
    // layout. On each mount a square plate, a ring, a lit disc, a small cap and a fastener rise
    // from z 3 to z 6.
    for (const auto& hammer : HazardLayout::hammers(size)) {
        Point at = hammer.pivot;
        mount(at);
        addMetalPlate({at.x - 12, at.y - 12, 24, 24}, Field::steel, 3, false);
        addChild(strokedShape(Path::circle(at, 12), Color::grey(0.2), Color::grey(0.55, 0.8), 1.2, 4));
        auto disc = MetalFace::litPlate(Path::circle(at, 11), Color::grey(0.36), Color::grey(0.62),
                                        BrushAxis::horizontal);
        disc->setZPosition(4.5);
        addChild(disc);
        cap(at, 16, 0.4, 5);
        addFastener(at, 2.4, 6);
    }
    // One further mount without a hammer's fittings, 36 points in from the right edge at
    // mid-height.
    mount({p.maxX() - 36, p.midY()});

    for (Point c : HazardLayout::screwCenters(size)) {
        for (double f : {-1.0, 1.0}) {
            // The brackets are centred 66 points to either side of the screw's centre and are 22
            // wide, so they cover the stretch from 55 to 77.
            double x = c.x + 66 * f;
            Rect q{x - 11, c.y - 15, 22, 30};
            addMetalPlate(q, Color::grey(0.16), 4, true);
            addChild(cornerSprite(Color::grey(0.39), {q.minX(), q.maxY() - 3}, {22, 3}, 5));
            addChild(cornerSprite(Field::hazard.withAlpha(0.8), {q.minX() + 2, q.minY() + 2}, {2, 26}, 5));
            for (double y : {q.minY() + 5, q.maxY() - 5})
                addChild(strokedShape(Path::circle({x, y}, 1.7), Field::bolt, Field::steel, 0.7, 6));
        }
    }
    for (Rect r : HazardLayout::spikeRows(size)) {
        // The base bar lies directly below the spikes and sticks out 4 points at both ends; the
        // lighter line marks its lower edge.
        addChild(cornerSprite(Field::steel, {r.minX() - 4, r.minY() - 5}, {r.width() + 8, 5}, 4));
        addChild(cornerSprite(Color::grey(0.53, 0.7), {r.minX() - 4, r.minY() - 5}, {r.width() + 8, 1}, 5));
    }
}

void ArenaBackdrop::addSpawn(Point point, Point facing, bool player, double z)
{
    const Color zoneColor = player ? Field::teamBlue() : Field::teamRed();
    const Color fill = player ? Field::blue : Field::orange;
    auto zone = Node::make();
    zone->setName(player ? "team-zone-blue" : "team-zone-red");
    // The zone's parts are placed relative to this node, so their coordinates are centred on (0,
    // 0) and their z values add to z.
    zone->setPosition(point);
    zone->setZPosition(z);
    const Rect square{-56, -56, 112, 112};
    zone->addChild(filledShape(Path::rect(square), fill, 0));
    auto plate = MetalFace::litPlate(Path::rect(square), fill, fill.blended(0.12, Color::white()),
                                     BrushAxis::horizontal);
    plate->setZPosition(1);
    zone->addChild(plate);
    auto outline = strokedShape(Path::roundedRect({-53, -53, 106, 106}, 2), Color::clear(),
                                zoneColor.blended(0.55, Color::black()), 2.4, 2);
    outline->setGlowWidth(2);
    zone->addChild(outline);
    for (Point rivet : {Point{-47, -47}, Point{-47, 47}, Point{47, -47}, Point{47, 47}})
        zone->addChild(
            strokedShape(Path::circle(rivet, 1.5), Color::grey(0.13), Color::grey(0.7, 0.65), 0.6, 3));
    addChild(zone);

    // Belongs to the backdrop and not to the zone, so it needs its own position. Its z + 4 clears
    // the zone's highest parts at z + 3: with z = 8 the rivets are at 11 and the arrow at 12.
    auto arrow = filledShape(Path::roundedRect({-2, -8, 4, 16}, 1), Color::grey(0.9, 0.85), z + 4);
    arrow->setPosition(point);
    arrow->setZRotation(ArenaLayout::arrowRotation(point, facing));
    addChild(arrow);
}

void ArenaBackdrop::addSlotCovers(Rect p)
{
    constexpr std::array<std::pair<double, double>, 4> spots{
        {{0.25, 0.28}, {0.72, 0.27}, {0.29, 0.73}, {0.73, 0.72}}};
    for (auto [fx, fy] : spots) {
        // The spots are fractions of the playfield, so the covers keep their relative places at
        // any size: 0.25 of an 800-point playfield starting at x = 50 is x = 250.
        double px = p.minX() + fx * p.width(), py = p.minY() + fy * p.height();
        for (double dy : {-15.0, 15.0}) {
            // Two covers, 16 high and centred 15 above and below the spot, leave a gap of 14
            // between them.
            Rect c{px - 25, py + dy - 8, 50, 16};
            addMetalPlate(c, Field::hazard, 3, true);
            addChild(cornerSprite(Color::grey(0.1), {c.minX() + 8, c.midY() - 4}, {34, 2}, 4));
            addChild(cornerSprite(Color::grey(0.1), {c.minX() + 8, c.midY() + 2}, {34, 2}, 4));
            addFastener({c.minX() + 3, c.midY()}, 1.2, 4);
            addFastener({c.maxX() - 3, c.midY()}, 1.2, 4);
        }
    }
}

void ArenaBackdrop::addPitBays(Rect p)
{
    const auto bays = ArenaLayout::pitBays(p);
    for (bool player : {true, false}) {
        // Both bays share one height and one set of measures; only the x position and the team
        // colour differ.
        double x = player ? bays.playerX : bays.opponentX, y = bays.y;
        Color color = player ? Field::teamBlue() : Field::teamRed();
        addMetalPlate({x, y, bays.bayWidth, 6}, Field::steel, 5.2, false);
        addChild(cornerSprite(color, {x + 2, y + 5}, {bays.bayWidth - 4, 1}, 5.4));
        for (int i = 0; i < 3; ++i) {
            // The slots start 8 points inside the bay and repeat at the layout's pitch. They fill
            // y + 1 to y + 4 of the 6-point plate, below the team-coloured strip at y + 5.
            double slot = x + 8 + bays.pitch * i;
            addMetalPlate({slot, y + 1, bays.slotWidth, 3}, Color::rgb(0.13, 0.18, 0.22), 5.4, false);
            addChild(cornerSprite(Color::grey(0.75, 0.45), {slot + bays.stripeOffset, y + 3},
                                  {bays.stripeWidth, 0.6}, 5.6));
            addLens({slot + bays.lensOffset, y + 2.5}, 2, 5.6);
        }
    }
}

} // namespace clanktide
