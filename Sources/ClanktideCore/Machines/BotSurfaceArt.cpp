/*
 * Dresses a machine's hulls with rims, a moving reflection, wear marks and an optional cosmetic
 * finish. install builds a SurfaceRig under the given node, and the update functions find it again
 * by name through surfaceLayer, doing nothing to the surface if it is absent. The rig holds the
 * shared state: last health, mark counters, light handles and the set of attached hulls. Its
 * damageParts, damageCrops and markCursors run in parallel, with index 0 for the main hull and the
 * additional hulls after it. updateDamage turns a loss of health into one mark, choosing first the
 * hull and then the spot.
 */
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"

#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/SheenShader.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Scene/CropNode.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace clanktide::BotSurfaceArt {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::geometry::Vector;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

constexpr std::string_view layerName = "bot-surface-art";
constexpr std::string_view surfaceDetailName = "surface-detail";
constexpr std::string_view finishName = "owned-finish";
constexpr std::string_view primaryDamageName = "surface-damage";
constexpr std::string_view podDamageName = "pod-damage";

// The hull box must keep this many detail units of margin on every side to take surface art.
constexpr double artMargin = 7;
// Above the finish depth of 2.12 set in install, so wear is drawn over the finish stripes.
constexpr double damageDepth = 2.2;
// Where a hit without a finite direction points.
constexpr Vector fallbackDirection{1, 0.35};

// finish() hands out pointers into this table, which stay valid because it lives as long as the
// program.
constexpr std::array<CosmeticFinish, 3> finishTable{{
    {"tempered-cobalt", "Tempered Cobalt", Color::rgb(0.22, 0.45, 0.69, 0.70), Color::rgb(0.22, 0.45, 0.69),
     Color::rgb(0.00, 0.38, 0.68)},
    {"furnace-copper", "Furnace Copper", Color::rgb(0.69, 0.36, 0.19, 0.70), Color::rgb(0.69, 0.36, 0.19),
     Color::rgb(0.73, 0.37, 0.15)},
    {"blackened-steel", "Blackened Steel", Color::rgb(0.12, 0.15, 0.18, 0.72), Color::rgb(0.12, 0.15, 0.18),
     Color::grey(1.0 / 3)},
}};

// A direct child by exact name, without taking a reference to it.
Node* directChild(const Node& node, std::string_view name)
{
    // The first match wins, and the pointer is good only while something else, normally the tree,
    // keeps the child alive.
    for (const NodePtr& child : node.children())
        if (child->name() == name) return child.get();
    return nullptr;
}

// A solid fill without a stroke makes the mask end exactly at the hull edge. applyFinish later
// reads the hull's path back from such a mask.
std::shared_ptr<ShapeNode> hullMask(const Path& hull)
{
    auto mask = ShapeNode::make(hull);
    mask->setFillColor(Color::white());
    mask->setStrokeColor(Color::clear());
    return mask;
}

// The rim is the hull's own outline, slightly displaced. Since the rig clips to the hull, the
// displacement leaves a band along one side and hides it on the other.
std::shared_ptr<ShapeNode> rimShape(const Path& hull, Color stroke, double width, Point at, double z,
                                    std::string name)
{
    auto rim = ShapeNode::make(hull);
    rim->setFillColor(Color::clear());
    rim->setStrokeColor(stroke);
    rim->setLineWidth(width);
    rim->setPosition(at);
    rim->setZPosition(z);
    rim->setName(std::move(name));
    return rim;
}

bool finiteBox(Rect r)
{
    return !r.isNull() && std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The hull the next mark goes on, or -1 when no hull is attached.
int chooseHull(const SurfaceRig& rig, const Point* point)
{
    // Until applyAttachedHulls has run there is no set, and every hull counts as attached.
    auto active = [&](int k) { return !rig.activeHullIndices || rig.activeHullIndices->contains(k); };
    const int hulls = int(rig.damageParts.size());
    int candidates = 0;
    for (int k = 0; k < hulls; ++k)
        candidates += active(k);
    if (candidates == 0) return -1;

    // Takes the hull whose box is nearest, by squared distance: a point 3 to the right of a box
    // and 4 above it scores 25, and one inside scores 0. On a tie the lower index stays.
    if (point) {
        int best = -1;
        double bestDistance = 0;
        for (int k = 0; k < hulls; ++k) {
            if (!active(k)) continue;
            const Rect& box = rig.damageParts[size_t(k)].box;
            double dx = std::max({box.minX() - point->x, point->x - box.maxX(), 0.0});
            double dy = std::max({box.minY() - point->y, point->y - box.maxY(), 0.0});
            double distance = dx * dx + dy * dy;
            if (best < 0 || distance < bestDistance) best = k, bestDistance = distance;
        }
        return best;
    }
    // Without a point the marks take turns over the attached hulls. With hulls 0 and 2 attached,
    // serial 3 gives 3 % 2 = 1, the second of them, which is hull 2.
    int wanted = rig.serial % candidates;
    for (int k = 0; k < hulls; ++k) {
        if (!active(k)) continue;
        if (wanted-- == 0) return k;
    }
    return -1;
}

// Picks a hull and a spot on it, then moves the next of that hull's prepared marks there. Both
// counters advance only when a mark was placed.
void placeMark(SurfaceRig& rig, double loss, const Point* point, const std::optional<Vector>& direction,
               const std::optional<double>& mechanical)
{
    const int f = chooseHull(rig, point);
    if (f < 0) return;
    SurfaceRig::DamagePart& part = rig.damageParts[size_t(f)];
    const Rect& r = part.box;
    const Point c = r.center();

    // Two columns and three rows change at different rates, so six marks in a row on the same box
    // would get six different spots.
    Point p = point ? *point
                    : Point{r.minX() + r.width() * (rig.serial % 2 == 0 ? 0.22 : 0.78),
                            r.minY() + r.height() * ((rig.serial % 3) * 0.22 + 0.25)};
    // A hit outside the chosen box is brought to its nearest edge first.
    p = {std::clamp(p.x, r.minX(), r.maxX()), std::clamp(p.y, r.minY(), r.maxY())};

    // Pulled inward, then walked in while it still misses the hull.
    Vector v{c.x - p.x, c.y - p.y};
    // The floor of 1 avoids dividing by zero at the centre. As step is at most k, the move never
    // passes the centre: at detail 1 a point 20 away ends 17 away.
    double k = std::max(std::hypot(v.dx, v.dy), 1.0);
    double step = std::min(3 * rig.detail, k);
    if (f == 0 && rig.primaryDamageInsetLimit) step = std::min(*rig.primaryDamageInsetLimit, step);
    p = {p.x + v.dx / k * step, p.y + v.dy / k * step};
    // Halves the distance to the centre up to eight times: 16 units out becomes 8, then 4. Once
    // the point is inside the hull, the remaining rounds leave it alone.
    for (int i = 0; i < 8; ++i)
        if (!platform::geometry::polygonsContain(part.outline, p)) p = {(p.x + c.x) * 0.5, (p.y + c.y) * 0.5};

    // The cursor wraps, so when a hull has used up its marks the next hit moves the oldest one
    // instead of adding a node.
    SpriteNode& mark = *part.marks[size_t(rig.markCursors[size_t(f)] % SurfaceRig::marksPerHull)];
    Vector d = direction && std::isfinite(direction->dx) && std::isfinite(direction->dy) ? *direction
                                                                                         : fallbackDirection;
    // Given mechanical damage sets the size of the mark; the loss of health is used only when
    // there is none.
    double u = mechanical && std::isfinite(*mechanical) ? std::max(*mechanical, 0.0) : loss;
    mark.setPosition(p);
    // Turns successive marks by -0.22, 0 or 0.22 radians, so repeated hits from one side do not
    // line up exactly.
    mark.setZRotation(std::atan2(d.dy, d.dx) + ((rig.serial % 3) - 1) * 0.22);
    // A fraction of 0.1 gives scale 1.18 and opacity 0.88. The caps are reached at 0.25 and 0.22.
    mark.setScale(std::min(2.8 * u + 0.9, 1.6));
    mark.setAlpha(std::min(u + 0.78, 1.0));
    mark.setHidden(false);
    ++rig.markCursors[size_t(f)];
    ++rig.serial;
}

// Twelve hidden wear marks in a crop cut to one hull.
std::shared_ptr<CropNode> damageCrop(SurfaceRig& rig, const Path& hull, std::string name)
{
    const auto& textures = damageTextures();
    auto crop = CropNode::make();
    crop->setMaskNode(hullMask(hull));
    crop->setZPosition(damageDepth);
    crop->setName(std::move(name));
    // Keeps a flattened copy of the hull for the point tests in placeMark, and its box for the
    // distance tests, so neither is worked out again for each hit.
    SurfaceRig::DamagePart part{hull, hull.boundingBox(), hull.flattened(Path::containsCurveSteps), {}};
    const double d = rig.detail;
    for (int j = 0; j < SurfaceRig::marksPerHull; ++j) {
        auto mark = std::make_shared<SpriteNode>(textures[size_t(j % 3)], Size{18 * d, 12 * d});
        mark->setName("impact-wear-" + std::to_string(j));
        mark->setHidden(true);
        crop->addChild(mark);
        part.marks[size_t(j)] = std::move(mark);
    }
    // The three lists must grow together, since one hull index is used to read them all. install
    // calls this for the main hull first, which makes it number 0.
    rig.damageParts.push_back(std::move(part));
    rig.damageCrops.push_back(crop);
    rig.markCursors.push_back(0);
    return crop;
}

// Paints a dark dent with three scratches. The canvas is scaled by 4, so the 96 by 64 pixels are
// drawn on as 24 by 16 units, the same proportions as the mark sprites.
Bitmap wearTexture(int n)
{
    Bitmap bitmap(96, 64);
    Canvas canvas(bitmap);
    canvas.scale(4, 4);

    // The shadow's offset and blur are in pixels, y-up, whatever the transform.
    canvas.setShadow({{0.7, -0.7}, 1.3, Color::rgb(0, 0, 0, 0.7)});
    canvas.setFillColor(Color::grey(0.025, 0.82));
    canvas.fill(Path::ellipse({5, 4, 13, 7}));
    // Without this the scratches would cast the dent's shadow as well.
    canvas.clearShadow();

    struct Scratch {
        std::array<Point, 3> points;
        double width;
    };
    // Only the left end of the scratches depends on n, starting at 2, 3 or 4 for the three
    // textures.
    const double x0 = n + 2;
    const std::array<Scratch, 3> scratches{{
        {{{{x0, 4}, {10, 4}, {21, 5.4}}}, 0.9},
        {{{{x0, 7}, {10, 8}, {20, 8.4}}}, 1.7},
        {{{{x0, 10}, {10, 10}, {19, 11.4}}}, 0.9},
    }};
    canvas.setLineCap(platform::graphics::LineCap::round);
    for (const Scratch& s : scratches) {
        Path line;
        line.addLines(s.points);
        canvas.setStrokeColor(Color::grey(0.015, 0.95));
        canvas.setLineWidth(s.width);
        canvas.stroke(line);
        canvas.setStrokeColor(Color::rgb(0.82, 0.86, 0.87, 0.88));
        canvas.setLineWidth(0.45);
        // A thin bright line, shifted against the dark one below it, makes the scratch look like a
        // cut with a lit edge.
        canvas.stroke(line.transformed(platform::geometry::AffineTransform::translation(-0.2, 0.7)));
    }
    return bitmap;
}

} // namespace

const std::array<std::shared_ptr<const Texture>, 3>& damageTextures()
{
    // Painted once, on the first call, and then shared by the marks of all machines.
    static const std::array<std::shared_ptr<const Texture>, 3> textures{Texture::fromBitmap(wearTexture(0)),
                                                                        Texture::fromBitmap(wearTexture(1)),
                                                                        Texture::fromBitmap(wearTexture(2))};
    return textures;
}

// Accepts the rig itself, its parent, or a node whose surface-detail child holds the rig, so
// callers need not know which one they have.
SurfaceRig* surfaceLayer(Node& node)
{
    if (auto* rig = node.as<SurfaceRig>()) return rig;
    if (Node* child = directChild(node, layerName)) return child->as<SurfaceRig>();
    if (Node* detail = directChild(node, surfaceDetailName))
        if (Node* child = directChild(*detail, layerName)) return child->as<SurfaceRig>();
    return nullptr;
}

void install(Node& on, std::string_view /*kindID*/, const Path& hull, double detail,
             std::span<const Path> additionalHulls, bool /*mechanicalDetails*/)
{
    // Pod crops, and a main crop moved by mountPrimaryDamage, sit beside the rig and would outlive
    // it, so they are removed by name too. They are collected first because removing children
    // would disturb the loop over them.
    std::vector<NodePtr> old;
    for (const NodePtr& child : on.children())
        if (child->name() == layerName || child->name() == podDamageName ||
            child->name() == primaryDamageName)
            old.push_back(child);
    on.removeChildren(old);

    // The lower limit keeps sizes above zero, and a non-finite detail falls back to 1.
    const double d = std::isfinite(detail) ? std::max(detail, 0.1) : 1.0;
    auto rig = std::make_shared<SurfaceRig>();
    rig->detail = d;
    rig->finishDepth = 2.12;
    rig->setName(std::string(layerName));
    rig->setMaskNode(hullMask(hull));
    on.addChild(rig);

    const Rect box = hull.boundingBox();
    // At detail 1 the box must be more than 14 units wide and high. A smaller hull keeps a bare
    // rig, which the update functions still find but which has no rims or marks. Written as a
    // negated test, so NaN fails it too.
    if (!finiteBox(box) || !(box.width() - 2 * artMargin * d > 0) || !(box.height() - 2 * artMargin * d > 0))
        return;

    rig->rim = rimShape(hull, Color::grey(0.055, 0.46), 5.5 * d, {0.6 * d, -1.1 * d}, -0.08,
                        "surface-occlusion-rim");
    rig->lightRim =
        rimShape(hull, Color::grey(0.92, 0.42), 0.8 * d, {-1.6 * d, 1.4 * d}, -0.07, "surface-light-rim");
    rig->addChild(rig->rim);
    rig->addChild(rig->lightRim);

    auto sheen = SheenShader::make();
    auto reflection = SpriteNode::make(Color::white(), box.size);
    reflection->setPosition(box.center());
    reflection->setZPosition(-0.06);
    reflection->setName("surface-reflection");
    reflection->setShader(sheen.shader);
    // These handles let updateLighting steer the reflection without rebuilding its shader.
    rig->lightX = sheen.lightX;
    rig->lightY = sheen.lightY;
    rig->addChild(reflection);

    const size_t hulls = 1 + additionalHulls.size();
    rig->damageParts.reserve(hulls);
    rig->damageCrops.reserve(hulls);
    rig->markCursors.reserve(hulls);
    rig->addChild(damageCrop(*rig, hull, std::string(primaryDamageName)));
    // Additional hulls go on the node itself, because the rig's mask would cut them to the main
    // hull.
    for (const Path& extra : additionalHulls)
        on.addChild(damageCrop(*rig, extra, std::string(podDamageName)));

    // Replaces the starting offsets of the two rims with those for heading 0.
    updateLighting(*rig, 0);
}

// Adds at most one mark per call, and only when health has fallen since the last call. A
// non-finite health fraction counts as full.
void updateDamage(Node& on, double hpFraction, std::optional<Point> at, std::optional<Vector> direction,
                  std::optional<double> mechanicalDamageFraction)
{
    SurfaceRig* rig = surfaceLayer(on);
    if (!rig) return;
    const double h = std::isfinite(hpFraction) ? std::clamp(hpFraction, 0.0, 1.0) : 1.0;
    const double previous = rig->health;
    if (h >= 1) {
        // Returning to full health wipes the marks and restarts the counters, so the next wear
        // sequence begins as on a new machine.
        if (previous < 1) {
            for (auto& part : rig->damageParts)
                for (auto& mark : part.marks)
                    mark->setHidden(true);
            rig->serial = 0;
            std::fill(rig->markCursors.begin(), rig->markCursors.end(), 0);
        }
        rig->health = h;
        return;
    }
    rig->health = h;
    // A partial repair is recorded but keeps its marks. Going from 0.7 to 0.9 and then to 0.85
    // therefore adds one mark for a loss of 0.05.
    if (!(h < previous)) return;
    const Point* point = at && isFinite(*at) ? &*at : nullptr;
    placeMark(*rig, previous - h, point, direction, mechanicalDamageFraction);
}

void updateLighting(Node& on, double heading)
{
    SurfaceRig* rig = surfaceLayer(on);
    if (!rig || !rig->rim || !std::isfinite(heading)) return;
    const double s = std::sin(heading), c = std::cos(heading);
    // The light stays fixed in the world at (-0.6, 0.8) and is turned into the machine's frame. At
    // a heading of 90 degrees it becomes (0.8, 0.6).
    const Point light{0.8 * s - 0.6 * c, 0.6 * s + 0.8 * c};
    const double d = rig->detail;
    // The dark rim moves away from the light and the bright one towards it, so the shading stays
    // put in the world while the machine turns.
    rig->rim->setPosition({light.x * (-1.4 * d), light.y * (-1.4 * d)});
    if (rig->lightRim) rig->lightRim->setPosition({light.x * (2.1 * d), light.y * (2.1 * d)});
    if (rig->lightX) rig->lightX->setFloat(float(light.x));
    if (rig->lightY) rig->lightY->setFloat(float(light.y));
}

void applyAttachedHulls(Node& on, const std::set<int>& indices)
{
    SurfaceRig* rig = surfaceLayer(on);
    if (!rig) return;
    // chooseHull reads this set, so later marks land only on attached hulls.
    rig->activeHullIndices = indices;
    rig->setHidden(!indices.contains(0));
    // Hiding the rig does not reach crops placed beside it, so each crop is switched by its own
    // index.
    for (size_t k = 0; k < rig->damageCrops.size(); ++k)
        rig->damageCrops[k]->setHidden(!indices.contains(int(k)));
}

// Lifts the main hull's wear out of the rig to a depth of the caller's choice, for instance above
// parts that would cover it. The crop brings its own mask and stays listed in damageCrops, so
// marking and hiding go on working.
void mountPrimaryDamage(Node& on, double at, std::optional<double> maximumInset)
{
    SurfaceRig* rig = surfaceLayer(on);
    if (!rig) return;
    NodePtr crop = rig->childNode(primaryDamageName);
    if (!crop) return;
    // Limits how far placeMark pulls a hit on hull 0 towards the centre.
    rig->primaryDamageInsetLimit = maximumInset;
    crop->removeFromParent();
    crop->setZPosition(at);
    on.addChild(crop);
}

void applyFinish(Node& on, std::optional<std::string_view> finishID)
{
    // A combatant with a rendered rig repaints the rig and shows it at once.
    if (auto* bot = on.as<BotNode>(); bot && bot->rig3D()) {
        bot->rig3D()->finish(finishID);
        bot->rig3D()->pose(bot->zRotation(), bot->weaponAngle, bot->weaponAngle, 0, bot->lift(), true);
    }
    SurfaceRig* rig = surfaceLayer(on);
    if (!rig) return;
    // Removed before the new id is looked at, so an absent or unknown id strips the finish.
    if (NodePtr old = rig->childNode(finishName)) old->removeFromParent();
    const CosmeticFinish* chosen = finish(finishID);
    auto* mask = rig->maskNode() ? rig->maskNode()->as<ShapeNode>() : nullptr;
    if (!chosen || !mask || mask->path().isEmpty()) return;
    const Rect b = mask->path().boundingBox();
    auto group = Node::make();
    group->setName(std::string(finishName));
    group->setZPosition(rig->finishDepth);
    const Size stripe{0.10 * b.width(), 0.74 * b.height()};
    // The stripes sit symmetrically: on a hull 100 wide they cover 13 to 23 and 77 to 87.
    for (double x : {b.minX() + 0.13 * b.width(), b.maxX() - 0.23 * b.width()}) {
        auto sprite = SpriteNode::make(chosen->stripe, stripe);
        // Anchoring at the corner lets the position below be the stripe's minimum corner instead
        // of its middle.
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition({x, b.minY() + 0.08 * b.height()});
        group->addChild(sprite);
    }
    rig->addChild(group);
}

// Cutting edges and rubber keep their own colour under any finish; the other materials take the
// finish's part tint when one is chosen.
Color materialColor(BotPartMaterial material, std::optional<std::string_view> finishID)
{
    const CosmeticFinish* chosen = finish(finishID);
    switch (material) {
    case BotPartMaterial::cuttingEdge:
        return Color::rgb(0.60, 0.65, 0.69);
    case BotPartMaterial::rubber:
        return Palette::tire();
    case BotPartMaterial::steel:
        return chosen ? chosen->partTint : Palette::steel();
    case BotPartMaterial::darkSteel:
        return chosen ? chosen->partTint : Palette::barDark();
    case BotPartMaterial::titanium:
        return chosen ? chosen->partTint : Palette::titanium();
    case BotPartMaterial::accent:
        return chosen ? chosen->partTint : Color::rgb(0.52, 0.47, 0.26);
    }
    return Palette::steel();
}

std::optional<std::string> finishID(std::string_view displayName)
{
    // The match is exact, including case and spaces.
    for (const CosmeticFinish& f : finishTable)
        if (f.displayName == displayName) return std::string(f.id);
    return std::nullopt;
}

std::span<const CosmeticFinish> finishes() { return finishTable; }

// Returns null both for no id and for an unknown one, so callers treat the two alike.
const CosmeticFinish* finish(std::optional<std::string_view> id)
{
    if (!id) return nullptr;
    for (const CosmeticFinish& f : finishTable)
        if (f.id == *id) return &f;
    return nullptr;
}

Color paintTint(std::optional<std::string_view> id)
{
    const CosmeticFinish* chosen = finish(id);
    return chosen ? chosen->paintTint : Color::white();
}

} // namespace clanktide::BotSurfaceArt
