/*
 * Draws what contact leaves behind by recycling scene nodes built once in the constructor. A hit
 * enters through `emit`, which overwrites the next fragments and one glint, while a match snapshot
 * enters through `apply`, which syncs the debris mirrors and turns unseen damage events into
 * chunks. `advance` then moves and fades whatever is live, and hides it when its time is up. The
 * ring cursors only grow between resets and are taken modulo the pool size, so a crowded moment
 * replaces the oldest entry instead of allocating. `apply` resets everything when the round id
 * changes, so bursts emitted before a round's first `apply` are wiped.
 */
#include "ClanktideCore/Arena/ImpactEffects.hpp"

#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/FlashTexture.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::geometry::Vector;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::ShapeNode;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

// Sparks and chips share one layer with the glint just above it; chunks sit 0.1 above the debris
// mirrors, so a fresh piece is not hidden by the body it lies on.
constexpr double fragmentZ = 35;
constexpr double glintZ = 36;
constexpr double chunkZ = 6.1;
constexpr double mirrorZ = 6;

// Polygons, chunk pieces and debris below this area are slivers, not parts.
constexpr double smallestPieceArea = 0.001;
// A push shorter than this gives no usable aim.
constexpr double shortestAim = 0.001;

// Three nested glowing ellipses: a streak of heat.
const std::shared_ptr<const Texture>& sparkTexture()
{
    // Painted on first use and kept for the process, so every spark node shares one texture. The
    // ellipses go from the faint outer one to the opaque core, since each fill lands on top of the
    // previous one.
    static const std::shared_ptr<const Texture> texture = [] {
        Bitmap bitmap(64, 20);
        Canvas canvas(bitmap);
        canvas.setFillColor(Color::rgb(1, 0.57, 0.16, 0.16));
        canvas.fill(Path::ellipse({0, 1, 64, 18}));
        canvas.setFillColor(Color::rgb(1, 0.78, 0.32, 0.7));
        canvas.fill(Path::ellipse({3, 6, 57, 8}));
        canvas.setFillColor(Color::rgb(1, 0.98, 0.88, 1));
        canvas.fill(Path::ellipse({8, 8, 47, 4}));
        return Texture::fromBitmap(std::move(bitmap));
    }();
    return texture;
}

// A dark steel flake with a bright broken edge.
const std::shared_ptr<const Texture>& chipTexture()
{
    static const std::shared_ptr<const Texture> texture = [] {
        Bitmap bitmap(32, 24);
        Canvas canvas(bitmap);
        const Point quad[] = {{4, 4}, {27, 6}, {24, 20}, {8, 18}};
        canvas.setFillColor(Color::rgb(0.29, 0.34, 0.37, 1));
        canvas.fill(Path::polygon(quad));
        canvas.setStrokeColor(Color::grey(0.025));
        canvas.setLineWidth(2);
        canvas.stroke(Path::polygon(quad));
        // The edge is stroked after the dark outline and runs along its last side, from (8, 18) to
        // (24, 20), so it covers the outline there.
        Path edge;
        edge.moveTo({8, 18});
        edge.lineTo({24, 20});
        canvas.setStrokeColor(Color::rgb(0.86, 0.9, 0.93, 1));
        canvas.setLineWidth(3);
        canvas.stroke(edge);
        return Texture::fromBitmap(std::move(bitmap));
    }();
    return texture;
}

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Debris that cannot be drawn (too few points, a non-finite coordinate) adds nothing to a mirror.
Path drawablePath(const PolygonList& polygons)
{
    // All polygons become closed subpaths of one path, so a body made of several pieces still
    // needs a single node.
    Path path;
    for (const Polygon& polygon : polygons) {
        if (polygon.size() < 3 || !std::all_of(polygon.begin(), polygon.end(), isFinite)) continue;
        path.moveTo(polygon.front());
        for (std::size_t i = 1; i < polygon.size(); ++i)
            path.lineTo(polygon[i]);
        path.close();
    }
    return path;
}

// The one offset that moves every point of `from` exactly onto `to`, when there is one.
std::optional<Vector> commonOffset(const PolygonList& from, const PolygonList& to)
{
    // The first point of each list proposes the offset, so both lists need one. From (0, 0), (4,
    // 0) to (3, 1), (7, 1) the candidate is (3, 1), and the loop then checks it against every
    // other point.
    if (from.size() != to.size() || from.empty() || from.front().empty()) return std::nullopt;
    const Vector offset{to.front().front().x - from.front().front().x,
                        to.front().front().y - from.front().front().y};
    if (!std::isfinite(offset.dx) || !std::isfinite(offset.dy)) return std::nullopt;
    // The comparison is exact on purpose: a body that turned, changed shape or differs by a
    // rounding error yields no offset, and the caller rebuilds the path instead of letting the
    // picture drift.
    for (std::size_t p = 0; p < from.size(); ++p) {
        if (from[p].size() != to[p].size()) return std::nullopt;
        for (std::size_t k = 0; k < from[p].size(); ++k)
            if (from[p][k].x + offset.dx != to[p][k].x || from[p][k].y + offset.dy != to[p][k].y)
                return std::nullopt;
    }
    return offset;
}

// How many chunks a transition breaks off a material.
int chunksBrokenOff(BotPartMaterial material, ComponentDamageEvent::Transition transition)
{
    using enum ComponentDamageEvent::Transition;
    // A cutting edge sheds chunks only when it fails; the switch below covers the other materials.
    if (material == BotPartMaterial::cuttingEdge) return transition == failed ? 3 : 0;
    switch (transition) {
    case impact:
        return 2;
    case worn:
    case jammed:
        return 0;
    case failed:
        return 3;
    case detached:
    case supportLost:
        return 4;
    }
    return 0;
}

// The point of the polygon's boundary nearest to `p`: the first of equal distances wins.
Point nearestBoundaryPoint(const Polygon& polygon, Point p)
{
    // Needs at least one point; `emitMaterial` passes only polygons with three or more. The modulo
    // closes the outline by joining the last point to the first.
    Point best = polygon.front();
    double bestDistance = INFINITY;
    for (std::size_t j = 0; j < polygon.size(); ++j) {
        Point a = polygon[j];
        Point b = polygon[(j + 1) % polygon.size()];
        double dx = b.x - a.x, dy = b.y - a.y;
        double lengthSquared = dx * dx + dy * dy;
        Point q = a;
        // A repeated vertex makes a zero-length edge, which would divide by zero, so its start
        // point stands in for it. Otherwise the point is projected onto the edge and clamped to
        // its ends: for the edge (0, 0) to (10, 0) and the point (4, 3), t is 0.4 and the nearest
        // point is (4, 0); for (12, 3), t is held at 1.
        if (lengthSquared > 0) {
            double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
            q = {a.x + t * dx, a.y + t * dy};
        }
        double distance = std::hypot(p.x - q.x, p.y - q.y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = q;
        }
    }
    return best;
}

Rect boundsOf(const Polygon& polygon)
{
    // The infinities give way to the first point; an empty polygon would leave them in the result,
    // so callers pass a non-empty one.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point p : polygon) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

} // namespace

// The namespace qualifier matters: without it the name would resolve to this member and the call
// would recurse forever.
const std::shared_ptr<const Texture>& ImpactEffects::flashTexture() { return clanktide::flashTexture(); }

ImpactEffects::ImpactEffects()
{
    setName("contact-effects");
    setZPosition(0);
    // Mirrors and chunks start as hidden, pathless shapes; their path, fill and alpha are set when
    // a slot is taken.
    auto shape = [](std::string name, double z) {
        auto node = ShapeNode::make();
        node->setName(std::move(name));
        node->setStrokeColor(Color::clear());
        node->setLineWidth(0);
        node->setGlowWidth(0);
        node->setZPosition(z);
        node->setHidden(true);
        return node;
    };
    for (std::size_t i = 0; i < mirrorCount; ++i) {
        mirrors_[i].node = shape("blocking-debris-" + std::to_string(i), mirrorZ);
        addChild(mirrors_[i].node);
    }
    for (std::size_t i = 0; i < chunkCount; ++i) {
        chunks_[i].node = shape("cosmetic-chunk-" + std::to_string(i), chunkZ);
        addChild(chunks_[i].node);
    }
    for (Fragment& fragment : fragments_) {
        fragment.node = SpriteNode::make(sparkTexture());
        fragment.node->setZPosition(fragmentZ);
        fragment.node->setHidden(true);
        addChild(fragment.node);
    }
    for (ContactGlint& glint : glints_) {
        glint.node = SpriteNode::make(flashTexture());
        glint.node->setZPosition(glintZ);
        glint.node->setHidden(true);
        addChild(glint.node);
    }
}

void ImpactEffects::emit(Point at, WeaponKind weapon, bool reducedMotion, std::optional<Vector> direction,
                         double scale)
{
    // Leaving before the counter moves means a rejected point does not alter the look of later
    // bursts.
    if (!isFinite(at)) return;
    const double s = std::isfinite(scale) ? std::clamp(scale, 0.25, 4.0) : 1.0;
    const std::uint64_t serial = ++serial_;
    // The largest burst takes 18 of the 48 fragments, so two hammer hits fit side by side and a
    // third starts to replace the first.
    const int count = reducedMotion                  ? 2
                      : weapon == WeaponKind::hammer ? 18
                      : weapon == WeaponKind::wedge  ? 10
                                                     : 14;

    const bool aimed = direction && std::isfinite(direction->dx) && std::isfinite(direction->dy) &&
                       std::hypot(direction->dx, direction->dy) > shortestAim;
    const double aim = aimed ? std::atan2(direction->dy, direction->dx) : 0;

    for (int i = 0; i < count; ++i) {
        // The slot may still be live, so every field and node property that `advance` changes is
        // written again below.
        Fragment& fragment = fragments_[cursor_++ % fragmentCount];
        const double spread = double((serial * 19 + std::uint64_t(i) * 37) % 101) / 100;
        // An aimed burst fans out up to 1.4 radians to either side: a spread of 0.19 gives aim -
        // 0.868. Without an aim, each fragment turns about 137.5 degrees from the last, which
        // covers the circle evenly for any count, and the serial rotates the whole pattern.
        const double angle = aimed ? aim + (spread - 0.5) * 2.8 : i * 2.39996 + double(serial) * 0.43;
        // Index 0 and every third one after it is a chip, so a reduced burst of two shows one chip
        // and one spark.
        const bool spark = i % 3 != 0;
        // Fragment 1 flies at 105 + 17 = 122 and fragment 4 at 105 + 68 % 65 = 108. The scale
        // multiplies velocity as well as size, so a larger burst also reaches further.
        const double speed = reducedMotion ? 12 : (spark ? 105 : 45) + (17 * i) % 65;
        fragment.isSpark = spark;
        fragment.velocity = {std::cos(angle) * speed * s, std::sin(angle) * speed * s};
        fragment.spin = spark || reducedMotion ? 0 : (i % 2 == 0 ? 7 : -9);
        fragment.life = fragment.total = reducedMotion ? 0.24
                                         : spark       ? 0.26 + 0.1 * spread
                                                       : 0.4 + 0.1 * spread;

        SpriteNode& node = *fragment.node;
        node.setTexture(spark ? sparkTexture() : chipTexture());
        node.setPosition(at);
        node.setZRotation(angle);
        node.setSize(spark ? Size{9 * s, 2.6 * s} : Size{4.5 * s, 3.1 * s});
        node.setAlpha(1);
        node.setHidden(false);
    }

    ContactGlint& glint = glints_[glintCursor_++ % glintCount];
    glint.life = glint.total = reducedMotion ? 0.16 : 0.12;
    glint.node->setPosition(at);
    glint.node->setSize({25 * s, 25 * s});
    glint.node->setAlpha(reducedMotion ? 0.5 : 0.9);
    glint.node->setHidden(false);
}

void ImpactEffects::apply(const MechanicsPresentationSnapshot& snapshot, bool reducedMotion)
{
    // The stored id is empty at first, so the first snapshot also takes this path. The reset
    // clears the last event id too; otherwise a round whose ids start low again would have its
    // events skipped.
    if (presentationRoundID_ != snapshot.roundID) {
        reset();
        presentationRoundID_ = snapshot.roundID;
    }
    updateMirrors(snapshot.debris);

    // Event ids in order, equal ids keeping the match's order.
    eventOrder_.resize(snapshot.events.size());
    // Indices are sorted rather than events, which leaves the snapshot untouched and avoids
    // copying polygons.
    for (std::size_t i = 0; i < eventOrder_.size(); ++i)
        eventOrder_[i] = i;
    auto earlier = [&](std::size_t a, std::size_t b) {
        return snapshot.events[a].eventID < snapshot.events[b].eventID;
    };
    // The match appends in id order, so the sort (and its buffer) is rarely needed.
    if (!std::is_sorted(eventOrder_.begin(), eventOrder_.end(), earlier))
        std::stable_sort(eventOrder_.begin(), eventOrder_.end(), earlier);
    for (std::size_t index : eventOrder_) {
        const ComponentDamageEvent& event = snapshot.events[index];
        if (event.roundID != snapshot.roundID) continue;
        // Snapshots may repeat old events, and only ids above the last handled one pass. With 5
        // handled, the ids 5, 6, 6, 7 yield chunks for the first 6 and for 7. This relies on the
        // ascending order, since handling 7 first would drop 6.
        if (lastEventID_ && *lastEventID_ >= event.eventID) continue;
        emitMaterial(event, reducedMotion);
        // Recorded even when the event produced no chunks, so it is not examined again with the
        // next snapshot.
        lastEventID_ = event.eventID;
    }
}

void ImpactEffects::freeMirror(BlockingMirror& mirror)
{
    mirror.id.reset();
    // Clearing the outline makes `commonOffset` fail for the slot's next body, which forces a new
    // path and a position of zero. Without it, that body could inherit the old node offset.
    mirror.polygons.clear();
    mirror.node->setPath({});
    mirror.node->setHidden(true);
}

void ImpactEffects::updateMirrors(const std::vector<DebrisSnapshot>& debris)
{
    // Only the first eight bodies of the snapshot are mirrored, one per slot.
    const std::size_t visible = std::min(debris.size(), mirrorCount);
    // Slots of vanished bodies are released first, so that new bodies can take them within the
    // same call.
    for (BlockingMirror& mirror : mirrors_) {
        if (!mirror.id) continue;
        bool shown = false;
        for (std::size_t i = 0; i < visible && !shown; ++i)
            shown = debris[i].id == *mirror.id;
        if (!shown) freeMirror(mirror);
    }

    // Claims last for one call and keep two bodies with the same id from sharing a slot: the
    // second one looks for another.
    claimed_.fill(false);
    for (std::size_t i = 0; i < visible; ++i) {
        const DebrisSnapshot& body = debris[i];
        BlockingMirror* mirror = nullptr;
        for (std::size_t m = 0; m < mirrorCount && !mirror; ++m)
            if (mirrors_[m].id == body.id && !claimed_[m]) mirror = &mirrors_[m];
        for (std::size_t m = 0; m < mirrorCount && !mirror; ++m)
            if (!mirrors_[m].id) mirror = &mirrors_[m];
        if (!mirror) continue;
        claimed_[std::size_t(mirror - mirrors_.data())] = true;
        mirror->id = body.id;

        if (body.polygons != mirror->polygons) {
            // Sliding debris keeps its outline: moving the node draws the same picture without a
            // new path.
            if (auto offset = commonOffset(mirror->polygons, body.polygons)) {
                // The path keeps the coordinates it was built with, so offsets add up in the node
                // position. The outline saved below is always the latest one, so each offset
                // covers just the move since the last change.
                Point position = mirror->node->position();
                mirror->node->setPosition({position.x + offset->dx, position.y + offset->dy});
            } else {
                // A new path is already in world coordinates, so the offset gathered by the old
                // one must be dropped.
                mirror->node->setPosition({0, 0});
                mirror->node->setPath(drawablePath(body.polygons));
            }
            mirror->polygons = body.polygons;
        }
        mirror->node->setFillColor(BotSurfaceArt::materialColor(body.material, body.finishID));
        // An opacity that is not finite counts as 0 and hides the mirror, though the slot stays
        // taken by the body.
        const double opacity = std::isfinite(body.opacity) ? body.opacity : 0;
        mirror->node->setAlpha(opacity);
        mirror->node->setHidden(opacity <= 0 || body.polygons.empty());
    }
}

void ImpactEffects::emitMaterial(const ComponentDamageEvent& event, bool reducedMotion)
{
    const int count = chunksBrokenOff(event.material, event.transition);
    if (count == 0) return;

    // Reuses the member's storage. Unusable polygons are dropped here so that the chunks are
    // shared out among drawable ones only.
    usable_.clear();
    for (const Polygon& polygon : event.worldPolygons) {
        if (polygon.size() <= 2 || !std::all_of(polygon.begin(), polygon.end(), isFinite)) continue;
        if (std::abs(ContactGeometry::area(polygon)) <= smallestPieceArea) continue;
        usable_.push_back(polygon);
    }
    if (usable_.empty()) return;

    // A zero direction is finite and gives angle 0, the same as having no aim.
    const bool aimed = std::isfinite(event.direction.dx) && std::isfinite(event.direction.dy);
    const double base = aimed ? std::atan2(event.direction.dy, event.direction.dx) : 0;

    for (int i = 0; i < count; ++i) {
        // Chunks take the polygons in turn: with two polygons and three chunks, the first supplies
        // chunks 0 and 2.
        const Polygon& polygon = usable_[std::size_t(i) % usable_.size()];
        const std::size_t m = polygon.size();
        Point centroid{0, 0};
        for (Point p : polygon)
            centroid.x += p.x, centroid.y += p.y;
        centroid = {centroid.x / double(m), centroid.y / double(m)};
        // Stepping by three visits different corners: on a quad, chunks 0 to 3 use corners 0, 3, 2
        // and 1. On a triangle it is corner 0 each time.
        const Point vertex = polygon[(3 * std::size_t(i)) % m];
        Point contact = centroid;
        if (isFinite(event.point))
            contact = ContactGeometry::contains(event.point, polygon)
                          ? event.point
                          : nearestBoundaryPoint(polygon, event.point);
        // The weights add up to 1, so inside a convex polygon the anchor stays inside. Most of the
        // pull is towards the contact, and the corner's share sets the chunks apart.
        const Point anchor{0.1 * vertex.x + 0.25 * centroid.x + 0.65 * contact.x,
                           0.1 * vertex.y + 0.25 * centroid.y + 0.65 * contact.y};

        const Rect bounds = boundsOf(polygon);
        // The cut is 55% of the bounds up to a cap: a 20 by 10 polygon gives 11 by 5.5, a 40 by 30
        // one gives 14 by 9.
        const double w = std::min(0.55 * bounds.size.width, 14.0),
                     h = std::min(0.55 * bounds.size.height, 9.0);
        const Point rectangle[] = {{anchor.x - w / 2, anchor.y - h / 2},
                                   {anchor.x + w / 2, anchor.y - h / 2},
                                   {anchor.x + w / 2, anchor.y + h / 2},
                                   {anchor.x - w / 2, anchor.y + h / 2}};
        Polygon piece = ContactGeometry::intersection(polygon, rectangle);
        // Skipped before the cursor moves, so a sliver does not cost an older chunk its slot.
        if (piece.size() < 3 || std::abs(ContactGeometry::area(piece)) <= smallestPieceArea) continue;
        // Points relative to the anchor let the node sit at the anchor and spin about it.
        for (Point& p : piece)
            p = {p.x - anchor.x, p.y - anchor.y};

        Chunk& chunk = chunks_[chunkCursor_++ % chunkCount];
        ShapeNode& node = *chunk.node;
        node.setPath(Path::polygon(piece));
        node.setPosition(anchor);
        node.setZRotation(0);
        node.setFillColor(BotSurfaceArt::materialColor(event.material, event.finishID));
        node.setAlpha(1);
        node.setHidden(false);

        // The fan is centred on the base angle: three chunks leave at -0.65, 0 and 0.65 radians
        // from it, four at -0.975, -0.325, 0.325 and 0.975.
        const double angle = base + (i - (count - 1) / 2.0) * 0.65;
        const double speed = reducedMotion ? 9 : 46 + 13 * i;
        chunk.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        chunk.spin = reducedMotion ? 0 : (i % 2 == 0 ? 3.4 : -4.2);
        chunk.age = 0;
        chunk.flight = reducedMotion ? 0.12 : 0.48;
    }
}

void ImpactEffects::advance(double dt, bool reducedMotion)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;

    for (Chunk& chunk : chunks_) {
        if (!chunk.isLive()) continue;
        // Only the part of the step still in flight moves the chunk: with 0.1 s of flight left and
        // a step of 0.25 s, f is 0.1 and the rest counts as lying still.
        const double f = std::min(std::max(chunk.flight - chunk.age, 0.0), dt);
        const double g = std::exp(-5 * f);
        // The exact integral of a speed decaying by exp(-5t), so a chunk lands in the same place
        // whether the time comes in one step or many. A start at 46 points a second over 0.48 s
        // covers about 8.4 points.
        const double travel = (1 - g) / 5;
        ShapeNode& node = *chunk.node;
        Point p = node.position();
        node.setPosition({p.x + chunk.velocity.dx * travel, p.y + chunk.velocity.dy * travel});
        if (!reducedMotion) node.setZRotation(node.zRotation() + chunk.spin * travel);
        chunk.velocity = {chunk.velocity.dx * g, chunk.velocity.dy * g};
        chunk.spin *= g;
        chunk.age += dt;
        const double resting = std::max(chunk.age - chunk.flight, 0.0);
        // Alpha is the rest time left, capped at 1: after 6.4 s of lying still it is 0.6.
        node.setAlpha(std::min(std::max(restSeconds - resting, 0.0), 1.0));
        if (resting >= restSeconds) node.setHidden(true);
    }

    // Fragments move at the speed they had at the start of the step and slow down afterwards, so
    // unlike chunks their path depends slightly on the step size.
    const double e = std::exp(-4 * dt);
    for (Fragment& fragment : fragments_) {
        if (!(fragment.life > 0)) continue;
        // The clamp makes an expired life exactly 0, which the equality test below relies on to
        // hide the node.
        fragment.life = std::max(fragment.life - dt, 0.0);
        SpriteNode& node = *fragment.node;
        Point p = node.position();
        node.setPosition({p.x + fragment.velocity.dx * dt, p.y + fragment.velocity.dy * dt});
        if (!reducedMotion) node.setZRotation(node.zRotation() + fragment.spin * dt);
        fragment.velocity = {fragment.velocity.dx * e, fragment.velocity.dy * e};
        // Full strength until 62.5% of the life is left, then a linear fade: with a total of 0.5 s
        // it begins at 0.3125 s.
        node.setAlpha(std::min(1.6 * fragment.life / fragment.total, 1.0));
        if (fragment.life == 0) node.setHidden(true);
    }

    for (ContactGlint& glint : glints_) {
        if (!(glint.life > 0)) continue;
        glint.life = std::max(glint.life - dt, 0.0);
        // The peaks 0.5 and 0.9 repeat those in `emit`; changing one place only would make the
        // glint jump on its first step.
        glint.node->setAlpha((reducedMotion ? 0.5 : 0.9) * glint.life / glint.total);
        if (glint.life == 0) glint.node->setHidden(true);
    }
}

void ImpactEffects::reset()
{
    // Cursors and serial restart together, so the same calls after a reset reuse the same slots
    // and draw the same picture.
    cursor_ = glintCursor_ = chunkCursor_ = 0;
    serial_ = 0;
    presentationRoundID_.reset();
    lastEventID_.reset();
    for (BlockingMirror& mirror : mirrors_)
        freeMirror(mirror);
    for (Chunk& chunk : chunks_) {
        // An age of 8 s lies past the longest flight plus rest, 7.48 s, so `isLive` is false
        // whatever flight value the slot still holds.
        chunk.age = restSeconds + 1;
        chunk.node->setPath({});
        chunk.node->setHidden(true);
    }
    for (Fragment& fragment : fragments_) {
        fragment.life = 0;
        fragment.node->setHidden(true);
    }
    for (ContactGlint& glint : glints_) {
        glint.life = 0;
        glint.node->setHidden(true);
    }
}

} // namespace clanktide
