/*
 * Turns the match's flame snapshots into two masked groups of sprites, one per side. apply checks
 * each flame, fits the mask to its polygons, measures the jet's axis, length and breadth, and
 * stores these in the side's rig. paint lays the tongues out from those stored measurements, so
 * advance can animate between snapshots without seeing the polygons again. Both rigs share one
 * shimmer angle, which reset returns to zero.
 */
#include "ClanktideCore/Arena/FlamePresentation.hpp"

#include "ClanktideCore/Model/Damage/BotDamageGeometry.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/Gradient.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Gradient;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

constexpr double layerZ = 8;
constexpr double twoPi = 2 * std::numbers::pi;
// A jet whose points all lie on its axis still gets a sliver of breadth.
constexpr double narrowestJet = 0.1;

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The flame the match hands a side, when that side can burn at all.
const FlameSnapshot* burningFlame(const MechanicsPresentationSnapshot& snapshot, CombatantSlot side)
{
    // A side needs both a flame entry and a systems entry, and the two must agree on the machine's
    // kind before the port is looked up.
    auto flame = std::find_if(snapshot.flames.begin(), snapshot.flames.end(),
                              [side](const FlameSnapshot& f) { return f.slot == side; });
    auto systems = std::find_if(snapshot.systems.begin(), snapshot.systems.end(),
                                [side](const CombatantSystemsSnapshot& s) { return s.slot == side; });
    if (flame == snapshot.flames.end() || systems == snapshot.systems.end()) return nullptr;
    if (flame->kind != systems->kind) return nullptr;
    const auto& port = BotDamageGeometry::of(flame->kind).flamePort();
    if (!port || port->id != flame->portID) return nullptr;
    if (!systems->hostAttached || !systems->portAttached || !systems->portOperable) return nullptr;
    // Written as a negated comparison, so zero and negative times both count as not burning.
    if (!std::isfinite(flame->emittedSeconds) || !(flame->emittedSeconds > 0)) return nullptr;
    if (!isFinite(flame->source) || flame->polygons.empty()) return nullptr;
    // One polygon with fewer than three points or a coordinate that is not finite rejects the
    // whole flame; apply measures the points without checking them again.
    for (const Polygon& polygon : flame->polygons)
        if (polygon.size() < 3 || !std::all_of(polygon.begin(), polygon.end(), isFinite)) return nullptr;
    // Points into the snapshot, so it must not be kept once the snapshot is gone.
    return &*flame;
}

} // namespace

const std::shared_ptr<const Texture>& FlamePresentation::tongueTexture()
{
    // Built on the first call and shared by every tongue afterwards. The clip has to be set before
    // the gradient is drawn, as it is what gives the fill its tongue shape; the gradient fades to
    // nothing at the tip.
    static const std::shared_ptr<const Texture> texture = [] {
        Bitmap bitmap(128, 32);
        Canvas canvas(bitmap);
        Path tongue;
        tongue.moveTo({0, 16});
        tongue.cubicTo({20, 35}, {75, 25}, {128, 16});
        tongue.cubicTo({85, 8}, {18, -2}, {0, 16});
        tongue.close();
        canvas.clip(tongue);
        const Gradient heat{{{0, Color::rgb(1, 0.94, 0.67, 0.95)},
                             {0.3, Color::rgb(1, 0.67, 0.13, 0.88)},
                             {1, Color::rgb(1, 0.23, 0.015, 0)}}};
        canvas.drawLinearGradient(heat, {0, 16}, {128, 16});
        return Texture::fromBitmap(std::move(bitmap));
    }();
    return texture;
}

FlamePresentation::PortRig::PortRig(std::string name)
{
    setName(std::move(name));
    materialMask_ = ShapeNode::make();
    materialMask_->setFillColor(Color::white());
    materialMask_->setStrokeColor(Color::clear());
    materialMask_->setLineWidth(0);
    materialMask_->setGlowWidth(0);
    setMaskNode(materialMask_);
    // Tongue 0 is the glow, a plain colour of zero size until apply stretches it over the jet's
    // bounding box. The tiny z steps stack the tongues in index order.
    for (std::size_t i = 0; i < tongueCount; ++i) {
        auto tongue = i == 0 ? SpriteNode::make(Color::rgb(1, 0.32, 0.035, 1), {0, 0})
                             : SpriteNode::make(tongueTexture());
        tongue->setName("flame-tongue-" + std::to_string(i));
        tongue->setZPosition(double(i) * 0.001);
        tongues_[i] = tongue;
        addChild(tongue);
    }
    setHidden(true);
}

void FlamePresentation::PortRig::extinguish()
{
    setHidden(true);
    // The mask and the remembered polygons must be cleared together. If the polygons stayed, the
    // same flame lit again would look unchanged to apply and would burn behind an empty mask.
    materialMask_->setPath({});
    polygons_.clear();
}

FlamePresentation::FlamePresentation()
{
    setName("secondary-flames");
    setZPosition(layerZ);
    ports_ = {std::make_shared<PortRig>("player-flame"), std::make_shared<PortRig>("opponent-flame")};
    for (const auto& rig : ports_)
        addChild(rig);
}

void FlamePresentation::apply(const MechanicsPresentationSnapshot& snapshot, bool reducedMotion)
{
    // An empty round id equals no snapshot's id, so the first snapshot also passes through here.
    // The id is stored after reset, which clears it.
    if (roundID_ != snapshot.roundID) {
        reset();
        roundID_ = snapshot.roundID;
    }
    for (std::size_t side = 0; side < ports_.size(); ++side) {
        PortRig& rig = *ports_[side];
        const FlameSnapshot* flame =
            burningFlame(snapshot, side == 0 ? CombatantSlot::player : CombatantSlot::opponent);
        if (!flame) {
            rig.extinguish();
            continue;
        }
        // The mask and glow are rebuilt only for new polygons, while the measurements below are
        // redone each time because the source can move on its own.
        if (flame->polygons != rig.polygons_) {
            Path mask;
            for (const Polygon& polygon : flame->polygons)
                mask.addPath(Path::polygon(polygon));
            rig.materialMask_->setPath(mask);
            rig.polygons_ = flame->polygons;
            const auto box = mask.boundingBox();
            SpriteNode& glow = *rig.tongues_[0];
            glow.setPosition({box.midX(), box.midY()});
            glow.setSize(box.size);
        }

        // The jet's axis runs from the source to the farthest point, and its width is the spread
        // of signed distances across that axis. With the source at (0, 0) and points (10, -3),
        // (40, 0) and (10, 3), the heading is 0, the length 40 and the width 6. Starting at -1
        // lets even a point on the source count.
        const Point source = flame->source;
        Point tip = source;
        double farthest = -1;
        for (const Polygon& polygon : flame->polygons)
            for (Point p : polygon)
                if (double d = std::hypot(p.x - source.x, p.y - source.y); d > farthest)
                    farthest = d, tip = p;
        rig.source_ = source;
        rig.heading_ = std::atan2(tip.y - source.y, tip.x - source.x);
        rig.length_ = std::hypot(tip.x - source.x, tip.y - source.y);
        const double c = std::cos(rig.heading_), s = std::sin(rig.heading_);
        double low = INFINITY, high = -INFINITY;
        for (const Polygon& polygon : flame->polygons)
            for (Point p : polygon) {
                const double across = c * (p.y - source.y) - s * (p.x - source.x);
                low = std::min(low, across), high = std::max(high, across);
            }
        rig.width_ = std::max(high - low, narrowestJet);
        rig.setHidden(false);
        paint(rig, reducedMotion);
    }
}

void FlamePresentation::paint(PortRig& rig, bool reducedMotion)
{
    rig.tongues_[0]->setAlpha(0.58);
    const double c = std::cos(rig.heading_), s = std::sin(rig.heading_);
    // Eleven tongues fill rows of three lanes (-1, 0, 1), and the last row has only two. Later
    // rows start farther out, spread wider and are shorter and fainter. For k = 6 the row is 1 and
    // the lane 1, so a jet of length 40 and width 6 puts the tongue 11.8 along and 0.66 across,
    // 15.6 long before wobble.
    for (std::size_t k = 1; k < tongueCount; ++k) {
        const std::size_t i = k - 1;
        const double row = double(i / 3);
        const double o = 0.25 * row;
        const double lane = double(i % 3) - 1;
        const double t = 0.12 * o;
        // The offset by k keeps neighbours out of step. Wobble changes only angle and length, by
        // at most 0.035 radians and 6 percent.
        const double wobble = reducedMotion ? 0 : std::sin(1.73 * double(k) + shimmer_);
        const double along = (0.12 + 0.7 * o) * rig.length_;
        const double across = (0.08 + t) * rig.width_ * lane;

        SpriteNode& tongue = *rig.tongues_[k];
        tongue.setPosition({rig.source_.x + along * c - across * s, rig.source_.y + along * s + across * c});
        tongue.setZRotation(rig.heading_ + 0.035 * wobble);
        tongue.setSize({(1 + 0.06 * wobble) * (0.42 - t) * rig.length_, (0.25 + 0.15 * o) * rig.width_});
        tongue.setAlpha((lane == 0 ? 0.88 : 0.6) * (1 - 0.45 * o));
    }
}

void FlamePresentation::advance(double dt, bool reducedMotion)
{
    // The angle enters the sine unscaled, so wrapping at a full turn causes no visible jump. One
    // cycle takes about 0.9 seconds.
    if (std::isfinite(dt) && dt > 0 && !reducedMotion) shimmer_ = std::fmod(shimmer_ + 7 * dt, twoPi);
    // Repaints even when the shimmer stands still, so a switch to reduced motion takes effect
    // without a new snapshot.
    for (const auto& rig : ports_)
        if (!rig->isHidden()) paint(*rig, reducedMotion);
}

void FlamePresentation::reset()
{
    roundID_.reset();
    shimmer_ = 0;
    for (const auto& rig : ports_)
        rig->extinguish();
}

} // namespace clanktide
