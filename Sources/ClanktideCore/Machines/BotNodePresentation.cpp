/*
 * Draws the hit flash, shield and damage state of a machine from nodes that are built in advance
 * and then shown, hidden or reshaped. The install methods scale hull geometry by detail_ and add
 * the nodes; flash and shield share one crop, so both end at the chassis outline. showHitFlash
 * turns a world-space hit into the machine's frame and passes it on to the surface art.
 * applyMechanics takes a combat snapshot and runs treads, then detachments, then the primary
 * component and the nozzle; the primary step reads presentedDetachments_, which applyDetachments
 * has just refreshed. A detachment also rebuilds the crop mask and the shield paths from the hulls
 * that remain.
 */
#include "ClanktideCore/Machines/BotNode.hpp"

#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/FlashTexture.hpp"
#include "ClanktideCore/Machines/MotionSettings.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/PathUnion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>

namespace clanktide {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::geometry::Vector;
using platform::graphics::Color;
using platform::scene::CropNode;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::PhysicsBody;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;

namespace {

constexpr Color shieldColor = Color::rgb(0.5, 0.78, 0.86);
// Without reduced motion the flash lasts a little longer; it fades over its last 0.14 s.
constexpr double flashSeconds = 0.22;
constexpr double reducedFlashSeconds = 0.18;

std::shared_ptr<ShapeNode> outlineShape(Path path, const std::string& name, double z)
{
    auto shape = ShapeNode::make(std::move(path));
    shape->setName(name);
    shape->setZPosition(z);
    shape->setGlowWidth(0);
    return shape;
}

} // namespace

// Body and outline ------------------------------------------------------------------------------

void BotNode::installBody()
{
    // The body only carries velocity: the scene moves and collides everything itself.
    PhysicsBody body;
    body.mass = blueprint_ ? blueprint_->mass() : legacyMeasures(kind_).mass;
    body.linearDamping = 0.85;
    body.angularDamping = 14;
    body.friction = 0.2;
    body.restitution = 0.28;
    body.allowsRotation = false;
    body.isDynamic = true;
    body.usesPreciseCollisionDetection = true;
    body.categoryBitMask = playsAsPlayer_ ? 2 : 4;
    // Zero masks keep the physics engine from pushing the body or reporting contacts, which would
    // compete with the scene's own movement.
    body.collisionBitMask = 0;
    body.contactTestBitMask = 0;
    setPhysicsBody(body);
}

std::vector<Path> BotNode::chassisPaths() const
{
    // The paths keep the order of the hull list, so a position in the result is also a hull index.
    const PolygonList& hulls =
        blueprint_ ? blueprint_->hulls() : BotMaterial::hulls(kind_, BotMaterial::HullSet::occlusion);
    std::vector<Path> out;
    out.reserve(hulls.size());
    const AffineTransform scale = AffineTransform::scale(detail_, detail_);
    for (const Polygon& hull : hulls)
        out.push_back(ContactGeometry::path(hull).transformed(scale));
    return out;
}

Rect BotNode::chassisExtent() const
{
    // With no hulls the result stays the null rectangle, so callers must be ready for one.
    Rect extent = Rect::null();
    for (const Path& path : chassisPaths())
        extent = extent.united(path.boundingBox());
    return extent;
}

// Hit and shield presentation -------------------------------------------------------------------

void BotNode::installHitPresentation(std::span<const Path> paths, std::span<const Path> armorHulls)
{
    // Merging the hulls first keeps the flash stroke off the inner edges where they overlap or
    // touch.
    const Path outline = platform::graphics::unionOf(paths);
    hitMask_ = ShapeNode::make(outline);
    hitMask_->setFillColor(Color::white());
    hitMask_->setStrokeColor(Color::clear());
    hitPresentation_ = CropNode::make();
    hitPresentation_->setName("hit-presentation");
    hitPresentation_->setZPosition(40);
    // Children of the crop show only inside this mask. Their depths run rim -2, glyph -1, flash
    // outline 0, glint 1, so a flash is drawn over the shield.
    hitPresentation_->setMaskNode(hitMask_);
    addChild(hitPresentation_);
    installShieldPresentation(*hitPresentation_, armorHulls);

    flashOutline_ = outlineShape(outline, "flash", 0);
    flashOutline_->setFillColor(Color::white().withAlpha(0.085));
    flashOutline_->setStrokeColor(Color::white().withAlpha(0.62));
    flashOutline_->setLineWidth(1.1 * detail_);
    flashOutline_->setHidden(true);
    hitPresentation_->addChild(flashOutline_);

    flashContact_ = std::make_shared<SpriteNode>(flashTexture(), Size{24 * detail_, 24 * detail_});
    flashContact_->setName("contact-hit-glint");
    flashContact_->setZPosition(1);
    flashContact_->setHidden(true);
    hitPresentation_->addChild(flashContact_);
}

// Both shield nodes start hidden; updateShieldPresentation reveals them, and updateAttachedSurface
// replaces their paths when hulls are lost.
void BotNode::installShieldPresentation(CropNode& crop, std::span<const Path> armorHulls)
{
    shieldRim_ = outlineShape(shieldRimPath(armorHulls), "shield-inset-rim", -2);
    shieldRim_->setFillColor(Color::clear());
    shieldRim_->setStrokeColor(shieldColor);
    shieldRim_->setLineWidth(0.9 * detail_);
    shieldRim_->setHidden(true);
    crop.addChild(shieldRim_);

    shieldGlyph_ = outlineShape(shieldGlyphPath(armorHulls), "shield-glyph", -1);
    shieldGlyph_->setFillColor(Color::clear());
    shieldGlyph_->setStrokeColor(shieldColor);
    shieldGlyph_->setLineWidth(1.2 * detail_);
    shieldGlyph_->setHidden(true);
    crop.addChild(shieldGlyph_);
}

// Shrinks each hull to 88 percent about the mean of its own vertices, then dashes the joined
// result. Working hull by hull keeps the rim inside its plate; one shrink about a common centre
// would slide outer plates inward.
Path BotNode::shieldRimPath(std::span<const Path> hulls) const
{
    Path joined;
    for (const Path& hull : hulls) {
        const Polygon points = ContactGeometry::vertices(hull);
        // A hull without vertices has no mean, and dividing by its zero count would spoil the
        // path.
        if (points.empty()) continue;
        Point mean{0, 0};
        for (Point p : points)
            mean = {mean.x + p.x, mean.y + p.y};
        const double n = static_cast<double>(points.size());
        mean = {mean.x / n, mean.y / n};
        // Moves the mean to the origin, scales, and moves back: with the mean at x 20, a vertex at
        // x 30 lands at 20 + 0.88 * 10 = 28.8.
        const AffineTransform shrink =
            AffineTransform::translation(mean.x, mean.y).scaledBy(0.88, 0.88).translatedBy(-mean.x, -mean.y);
        joined.addPath(hull, shrink);
    }
    const double dashes[] = {4 * detail_, 3 * detail_};
    return joined.dashed(0, dashes);
}

// Finds room for the glyph by trying twelve spots per hull, largest bounding box first, and
// returns at the first that fits. If none fits the path is empty and no glyph is drawn.
Path BotNode::shieldGlyphPath(std::span<const Path> hulls) const
{
    std::vector<Rect> boxes;
    boxes.reserve(hulls.size());
    for (const Path& hull : hulls)
        boxes.push_back(hull.boundingBox());
    // Indices are sorted instead of the hulls, so that boxes[i] and hulls[i] stay paired. The sort
    // is stable, so equal areas keep hull order and the glyph does not depend on the sort's
    // internals.
    std::vector<std::size_t> order(hulls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto area = [&](std::size_t i) { return boxes[i].isNull() ? 0.0 : boxes[i].width() * boxes[i].height(); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return area(a) > area(b); });

    const double d = detail_;
    for (std::size_t i : order) {
        const Rect& box = boxes[i];
        if (box.isNull()) continue;
        // The centre column is tried before the sides. For a 40 by 30 box at the origin the first
        // spot is (20, 8.4).
        for (double fy : {0.28, 0.40, 0.55, 0.70}) {
            for (double fx : {0.5, 0.35, 0.65}) {
                const Point c{box.minX() + fx * box.width(), box.minY() + fy * box.height()};
                // The corners of a 10 by 12 unit box must lie in the hull. The hexagon spans only
                // 8 by 9 units, which leaves room for its stroke.
                const bool fits = std::ranges::all_of(
                    std::array<Vector, 4>{Vector{-5, -6}, Vector{5, -6}, Vector{5, 6}, Vector{-5, 6}},
                    [&](Vector corner) {
                        return hulls[i].contains({c.x + d * corner.dx, c.y + d * corner.dy});
                    });
                if (!fits) continue;
                Path glyph;
                const std::array<Point, 6> hexagon = {{{-4, 4}, {0, 5}, {4, 4}, {3, -2}, {0, -4}, {-3, -2}}};
                for (std::size_t k = 0; k < hexagon.size(); ++k) {
                    const Point p{c.x + d * hexagon[k].x, c.y + d * hexagon[k].y};
                    if (k == 0)
                        glyph.moveTo(p);
                    else
                        glyph.lineTo(p);
                }
                glyph.close();
                return glyph;
            }
        }
    }
    return {};
}

void BotNode::updateShieldPresentation()
{
    const double s = resources.shieldRemaining;
    // Opacity is 0.8 while at least 1 remains, then sinks towards 0.25, and drops to 0 once
    // nothing is left. At 0.5 it is 0.25 + 0.275 = 0.525.
    const double a = s > 0 ? 0.25 + 0.55 * std::min(s, 1.0) : 0;
    // Above 1 the capped value repeats exactly, so most of a long shield costs no node updates.
    if (a == shieldAlpha_) return;
    shieldAlpha_ = a;
    for (ShapeNode* node : {shieldRim_.get(), shieldGlyph_.get()}) {
        if (!node) continue;
        node->setAlpha(a);
        node->setHidden(a == 0);
    }
}

// The hit flash ---------------------------------------------------------------------------------

void BotNode::showHitFlash(std::optional<Point> at, std::optional<Vector> direction, double damage,
                           std::optional<double> mechanicalDamage)
{
    // Health lost since the previous flash, used when the caller's damage figure is smaller. A
    // repair in between gives 0, not a negative drop.
    const double drop = std::max(lastFlashHP_ - hp, 0.0);
    lastFlashHP_ = hp;
    std::optional<double> mechanical;
    // A non-finite value counts as absent, but a zero is kept and still takes precedence over
    // damage below.
    if (mechanicalDamage && std::isfinite(*mechanicalDamage)) mechanical = std::max(*mechanicalDamage, 0.0);
    if (!std::isfinite(damage)) damage = 0;

    // Into the machine's frame by its position and heading alone.
    const double h = zRotation(), c = std::cos(h), s = std::sin(h);
    const Point origin = position();
    std::optional<Point> local;
    if (at && std::isfinite(at->x) && std::isfinite(at->y)) {
        const double dx = at->x - origin.x, dy = at->y - origin.y;
        // Rotates the offset by minus the heading. At a heading of 90 degrees, a hit 10 units up
        // in the world becomes (10, 0) here.
        const Point p{dx * c + dy * s, dy * c - dx * s};
        // Checked again because finite inputs can still overflow, and a non-finite position must
        // not reach a node.
        if (std::isfinite(p.x) && std::isfinite(p.y)) local = p;
    }
    std::optional<Vector> localDirection;
    // A direction is turned but not shifted. It may still be non-finite here; the surface art
    // falls back to a fixed direction in that case.
    if (direction)
        localDirection = Vector{direction->dx * c + direction->dy * s, direction->dy * c - direction->dx * s};

    // Health and damage run to 100 here, while the surface art works in fractions of 1. It
    // compares the health with its own last value to decide whether a mark is due.
    if (surfaceDetail_)
        BotSurfaceArt::updateDamage(*surfaceDetail_, hp / 100, local, localDirection,
                                    mechanical ? std::optional<double>(*mechanical / 100) : std::nullopt);
    // A further hit during a flash starts the full time again instead of adding to it.
    flashRemaining_ = MotionSettings::reduceMotion() ? reducedFlashSeconds : flashSeconds;
    const double x = mechanical ? *mechanical : std::max(damage, drop);
    // Even a hit of 0 flashes at 0.6; 10 points give 0.8, and from 20 points on the strength is 1.
    flashStrength_ = std::min(x / 100 * 2 + 0.6, 1.0);
    flashHasContact_ = local.has_value();
    if (flashOutline_) {
        flashOutline_->setAlpha(flashStrength_);
        flashOutline_->setHidden(false);
    }
    if (flashContact_) {
        flashContact_->setPosition(local.value_or(Point{0, 0}));
        flashContact_->setAlpha(flashStrength_);
        // Without a usable hit point the glint stays hidden, and only the outline flashes.
        flashContact_->setHidden(!flashHasContact_);
    }
}

// Component presentation ------------------------------------------------------------------------

void BotNode::installComponentPresentation()
{
    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind_);
    const AffineTransform scale = AffineTransform::scale(detail_, detail_);
    // Looks up the depth of the drawn part that a mark sits on, so the mark can go just above it.
    // The fallback covers both a missing reference and a part that was not drawn.
    auto partZ = [&](const std::optional<BotDamagePartRef>& ref, double otherwise) {
        if (!ref) return otherwise;
        auto found = drawn_.partNodes.find(ref->partID);
        return found == drawn_.partNodes.end() ? otherwise : found->second->zPosition();
    };
    const BotDamageComponent& primary = geometry.primary();
    if (primary.role == BotDamageRole::primaryActuator) {
        const ComponentMaterial::Zones& outlines = ComponentMaterial::zones(kind_);
        for (const BotDamageZone& zone : primary.zones) {
            auto outline = outlines.find(zone.id);
            // Zones without a material outline get no mark, so there may be fewer marks than
            // zones.
            if (outline == outlines.end()) continue;
            auto mark = outlineShape(ContactGeometry::path(outline->second).transformed(scale),
                                     "seized-material-" + zone.id, partZ(zone.sourcePart, 6) + 0.2);
            mark->setFillColor(Color::grey(0.025, 0.48));
            mark->setStrokeColor(Color::clear());
            mark->setLineWidth(0);
            // Stays hidden until applyMechanics sees the primary component attached but not
            // working.
            mark->setHidden(true);
            addChild(mark);
            primaryFailureMarks_.push_back(std::move(mark));
        }
    }
    if (const std::optional<BotFlamePort>& port = geometry.flamePort()) {
        flameNozzle_ =
            outlineShape(ContactGeometry::path(ComponentMaterial::nozzle(*port)).transformed(scale), port->id,
                         partZ(port->hostPart, 3) + 0.3);
        flameNozzle_->setFillColor(Palette::titanium());
        flameNozzle_->setStrokeColor(Color::clear());
        flameNozzle_->setLineWidth(0);
        addChild(flameNozzle_);
    }
}

// Mechanics -------------------------------------------------------------------------------------

void BotNode::restartTreads()
{
    for (TreadRig& tread : drawn_.treadRigs) {
        tread.travel = 0;
        // Spaces the stripes evenly from -span/2: a span of 30 with three stripes gives -15, -5
        // and 5. With no stripes the loop does not run, so the zero count is never divided by.
        const double n = static_cast<double>(tread.stripes.size());
        for (std::size_t j = 0; j < tread.stripes.size(); ++j) {
            auto& stripe = tread.stripes[j];
            stripe->setPosition(
                {stripe->position().x, tread.span * static_cast<double>(j) / n - tread.span / 2});
        }
    }
}

void BotNode::applyTreads(const CombatantSystemsSnapshot& snapshot)
{
    for (TreadRig& tread : drawn_.treadRigs) {
        // A tread that the snapshot does not list is treated as healthy, which also clears damage
        // shown earlier.
        WheelCondition condition = WheelCondition::healthy;
        for (const WheelDamageSnapshot& wheel : snapshot.wheels)
            if (wheel.id == tread.id) {
                condition = wheel.condition;
                break;
            }
        tread.condition = condition;
        // Either source is enough to hide the tread: its wheel condition or its id among the
        // detached components.
        const bool gone =
            condition == WheelCondition::detached || snapshot.detachedComponentIDs.contains(tread.id);
        for (const NodePtr& root : tread.roots)
            root->setHidden(gone);
        if (tread.damage) {
            tread.damage->setHidden(gone || condition == WheelCondition::healthy);
            // Worn treads show a fainter overlay than those in a worse condition.
            tread.damage->setAlpha(condition == WheelCondition::worn ? 0.65 : 1);
        }
    }
}

// Hides the drawn polygons of detached components. The early return matters because the steps
// after it rebuild union and shield paths, which is too much work for a snapshot that changes
// nothing.
void BotNode::applyDetachments(const CombatantSystemsSnapshot& snapshot)
{
    if (snapshot.detachedComponentIDs == presentedDetachments_) return;
    presentedDetachments_ = snapshot.detachedComponentIDs;
    std::unordered_set<BotDamagePartRef> owned;
    for (const BotDamageComponent& component : BotDamageGeometry::of(kind_).components())
        if (presentedDetachments_.contains(component.id))
            owned.insert(component.ownedPartRefs.begin(), component.ownedPartRefs.end());
    for (const auto& [ref, nodes] : drawn_.polygonNodes) {
        // Written for every drawn part, not just the lost ones, so parts come back when a later
        // snapshot has them attached again.
        const bool hidden = owned.contains(ref);
        for (const NodePtr& node : nodes)
            node->setHidden(hidden);
    }
    updateAttachedSurface();
}

void BotNode::applyMechanics(const CombatantSystemsSnapshot& snapshot, std::uint64_t roundID)
{
    const CombatantSlot slot = playsAsPlayer_ ? CombatantSlot::player : CombatantSlot::opponent;
    // A snapshot for the other slot or another kind of machine is ignored before it can change
    // state.
    if (snapshot.kind != kind_ || snapshot.slot != slot) return;
    // A new round clears the old seized phase and motion first, so the snapshot is then applied to
    // a fresh pose.
    if (presentationRoundID_ != roundID) {
        presentationRoundID_ = roundID;
        presentedFailedPhase_.reset();
        resetVisualMotion();
        restartTreads();
    }
    const double height = snapshot.height;
    // A negative or non-finite height counts as standing on the ground.
    lift_ = std::isfinite(height) && height >= 0 ? height : 0;
    airborne_ = lift_ > 0;
    // The factors form a vector of length 1, so the shadow moves as far as the machine rises: a
    // lift of 10 gives (6, -8).
    groundShadowOffset_ = {0.6 * lift_, -0.8 * lift_};

    applyTreads(snapshot);
    applyDetachments(snapshot);

    const BotDamageGeometry& geometry = BotDamageGeometry::of(kind_);
    // Must follow applyDetachments. The marks show only for a part that is still there but has
    // failed; a detached one leaves nothing to mark.
    const bool marksHidden =
        presentedDetachments_.contains(geometry.primary().id) || snapshot.primaryOperational;
    for (const auto& mark : primaryFailureMarks_)
        mark->setHidden(marksHidden);
    if (snapshot.primaryOperational) {
        // Forgetting the phase lets a later failure pose the weapon again, even at the same angle.
        presentedFailedPhase_.reset();
    } else {
        hidePoweredTrails();
        const std::optional<double>& phase = snapshot.failedPhase;
        // Poses only when the phase changes; the empty value after a reset differs from any
        // number, so the first one is applied. Without the finite test a NaN would differ from
        // itself and pose again on each snapshot.
        if (phase && std::isfinite(*phase) && presentedFailedPhase_ != *phase) {
            applySeizedPhase(*phase);
            presentedFailedPhase_ = *phase;
        }
    }

    if (flameNozzle_) {
        flameNozzle_->setHidden(!(snapshot.hostAttached && snapshot.portAttached));
        const Color fill = snapshot.portOperable ? Palette::titanium() : Palette::barDark();
        // A fill change re-rasterises the shape: only when it differs.
        if (flameNozzle_->fillColor() != fill) flameNozzle_->setFillColor(fill);
    }
}

// Refits the clipping, flash and shield shapes to the hulls still attached. Machines without a
// blueprint keep the shapes they were built with.
void BotNode::updateAttachedSurface()
{
    if (!blueprint_) return;
    const std::optional<std::vector<int>> indices =
        BotDamageGeometry::of(kind_).activeBodyHullIndices(presentedDetachments_);
    if (!indices) return;
    if (surfaceDetail_)
        BotSurfaceArt::applyAttachedHulls(*surfaceDetail_, std::set<int>(indices->begin(), indices->end()));

    const PolygonList& hulls = blueprint_->hulls();
    const AffineTransform scale = AffineTransform::scale(detail_, detail_);
    std::vector<Path> active;
    // Indices outside the blueprint's hull list are skipped before they are used to read it.
    for (int i : *indices)
        if (i >= 0 && static_cast<std::size_t>(i) < hulls.size())
            active.push_back(ContactGeometry::path(hulls[static_cast<std::size_t>(i)]).transformed(scale));
    const Path outline = platform::graphics::unionOf(active);
    // Mask and flash outline take the same path; if only one changed, the flash would be cut off
    // or would miss the new edge.
    if (hitMask_) hitMask_->setPath(outline);
    if (flashOutline_) flashOutline_->setPath(outline);

    const std::vector<Path> armor = armorHulls(&*indices);
    if (shieldRim_) shieldRim_->setPath(shieldRimPath(armor));
    // The search runs afresh, so the glyph may move to another plate or vanish when none has room.
    if (shieldGlyph_) shieldGlyph_->setPath(shieldGlyphPath(armor));
}

// Freezes the weapon at the angle where it failed, by the means its drawing uses: blueprint rigs,
// a drum cut to the phase, or a plain rotation of weapon and shadow.
void BotNode::applySeizedPhase(double phase)
{
    if (blueprint_) {
        poseBlueprintRigs(phase);
        return;
    }
    if (kind_ == BotKind::kilnjaw) {
        // The drum shows its phase through the cut, so a leftover rotation would be added on top
        // of it.
        if (drawn_.weaponSpin) drawn_.weaponSpin->setZRotation(0);
        cutDrum(phase);
        lastDrumPhase_ = phase;
        return;
    }
    if (drawn_.weaponSpin) drawn_.weaponSpin->setZRotation(phase);
    if (drawn_.weaponShadow) drawn_.weaponShadow->setZRotation(phase);
}

// Runs on every accepted snapshot while the primary component is down, not just the first, so
// trails shown in between are cleared again.
void BotNode::hidePoweredTrails()
{
    if (drawn_.weaponTrail) drawn_.weaponTrail->setHidden(true);
    if (toothGhost_) toothGhost_->setAlpha(0);
    if (toothStreak_) toothStreak_->setAlpha(0);
    for (const auto& band : drawn_.drumBands)
        band->setAlpha(0);
}

} // namespace clanktide
