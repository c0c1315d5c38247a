/*
 * Finds where one machine's weapon meets another machine while both move through a step.
 * `sweepContact` marches a fraction through the step, places both machines at poses blended for
 * that fraction, tests the weapon's exposed material, and advances by a distance drawn from the
 * remaining clearance. `swept` instead takes evenly spaced samples against a circle, and the
 * `contact` functions test a single placement. `stepCuts` and `active` decide whether a weapon can
 * cut at all. The sweep's lists live in per-thread scratch storage, and polygon lists and bound
 * lists are matched by index throughout.
 */
#include "ClanktideCore/Model/WeaponHit.hpp"

#include "ClanktideCore/Model/BotBlueprint.hpp"
#include "ClanktideCore/Model/BotMaterial.hpp"
#include "ClanktideCore/Model/ComponentMaterial.hpp"
#include "ClanktideCore/Model/ModelError.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

namespace clanktide::WeaponHit {

namespace {

using platform::geometry::Point;
using platform::geometry::Vector;

constexpr double pi = std::numbers::pi;
constexpr double turn = 2 * std::numbers::pi;
// Beyond this many turns the wrap jumps straight to the last one instead of looping.
constexpr double loopedTurns = 512 * turn;
// Edges no longer than this are too short to give a dependable direction.
constexpr double normalEdgeLength = 1e-7;
// Movement below this total counts as standing still: the march is skipped and only the window's
// end is tested.
constexpr double stillBound = 1e-5;
constexpr double clearanceShare = 0.8;
// Each halving cuts the interval in two, so 40 of them narrow it to 2^-40 of the step, about
// 1e-12.
constexpr int windowHalvings = 40;

// Brought into [−π, π] by whole turns; a non-finite difference has no short way round.
double wrapped(double delta)
{
    if (!std::isfinite(delta)) return std::numeric_limits<double>::quiet_NaN();
    if (std::abs(delta) > loopedTurns) delta = std::remainder(delta, turn);
    // A heading going from 170° to −170° differs by −340°, which becomes a 20° turn the short way.
    // A difference of exactly half a turn keeps its sign.
    while (delta > pi)
        delta -= turn;
    while (delta < -pi)
        delta += turn;
    return delta;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

// Decides whether the step from a to b can cut. A committed weapon cuts only while its spin does
// not fall, so the return stroke does nothing; being live at either end is enough, because the
// window may open or close in between. Other weapons need only be live at the end.
bool stepCuts(const WeaponPose& a, const WeaponPose& b)
{
    if (a.kind != b.kind) return false;
    if (!committed(a.kind)) return b.live;
    return b.spin >= a.spin && (a.live || b.live);
}

double distance(Point a, Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance from q to the segment a→b; a zero-length segment is its point.
double segmentDistance(Point q, Point a, Point b)
{
    const Vector e = b - a;
    const double length2 = e.dot(e);
    // Avoids a division by zero below.
    if (length2 == 0) return distance(q, a);
    // Clamping keeps the nearest point on the segment: a projection of 1.3 becomes 1, the end b.
    const double t = std::clamp((q - a).dot(e) / length2, 0.0, 1.0);
    return distance(q, a + e * t);
}

// Nearest vertex-to-edge distance one way: every vertex of `from` against every edge of `to`.
double vertexEdgeDistance(std::span<const Point> from, std::span<const Point> to, double best)
{
    // `best` carries the minimum in from earlier calls and comes back unchanged if nothing is
    // nearer. Overlap goes unseen, since two crossed bars still have a positive vertex distance,
    // so callers must test for overlap separately.
    const std::size_t n = to.size();
    for (Point q : from)
        for (std::size_t i = 0; i < n; ++i)
            best = std::min(best, segmentDistance(q, to[i], to[i + 1 == n ? 0 : i + 1]));
    return best;
}

// A circle enclosing a polygon, to tell cheaply that two polygons are far apart.
struct Bound {
    Point center;
    double radius = 0;
    // Whether the polygon encloses area: only then does its clip region stay inside its circle.
    bool solid = false;
};

// Centres the circle on the bounding box and reaches out to the farthest vertex: a 6 × 8 rectangle
// gets radius 5. An empty polygon gives a zero circle that is not solid.
Bound boundOf(std::span<const Point> polygon)
{
    if (polygon.empty()) return {};
    double minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (Point p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const Point center{(minX + maxX) / 2, (minY + maxY) / 2};
    double radius = 0;
    for (Point p : polygon)
        radius = std::max(radius, distance(p, center));
    return {center, radius, std::abs(ContactGeometry::area(polygon)) > 1e-9};
}

// Room for rounding between a bound and the points it encloses.
double slackOf(const Bound& a, const Bound& b)
{
    return 1e-7 * (1 + std::abs(a.center.x) + std::abs(a.center.y) + std::abs(b.center.x) +
                   std::abs(b.center.y) + a.radius + b.radius);
}

// A lower bound of the distance between anything inside the two circles; NaN bounds give nothing.
double gapBetween(const Bound& a, const Bound& b)
{
    // Circles of radius 3 and 4 with centres 10 apart give just under 3. Touching or overlapping
    // circles give 0.
    const double gap = distance(a.center, b.center) - a.radius - b.radius - slackOf(a, b);
    return gap > 0 ? gap : 0;
}

// `ContactGeometry::contact`, skipping the clip when it cannot find anything: the clip of a against
// a solid b stays inside both circles. The containment tests carry a slack and always run.
std::optional<Point> touch(std::span<const Point> a, const Bound& boundA, std::span<const Point> b,
                           const Bound& boundB)
{
    if (!boundB.solid || gapBetween(boundA, boundB) == 0) return ContactGeometry::contact(a, b);
    // The corners of a are tried before those of b, so if both would do, the point returned is one
    // of a's.
    for (Point p : a)
        if (ContactGeometry::contains(p, b)) return p;
    for (Point p : b)
        if (ContactGeometry::contains(p, a)) return p;
    return std::nullopt;
}

// Returns the unit normal of the edge nearest to q, over all the polygons. It is the edge
// direction turned a quarter turn left, which points inward for a counter-clockwise outline: a
// bottom edge from (0, 0) to (4, 0) gives (0, 1). On a tie the earlier edge wins, and without a
// usable edge the result is the zero vector.
Vector nearestEdgeNormal(Point q, std::span<const Polygon> outline)
{
    double best = std::numeric_limits<double>::infinity();
    Vector normal{0, 0};
    for (const Polygon& polygon : outline) {
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = polygon[i];
            const Vector e = polygon[i + 1 == n ? 0 : i + 1] - a;
            const double length = std::sqrt(e.dot(e));
            // Written as a negated comparison so that a NaN length is skipped too.
            if (!(length > normalEdgeLength)) continue;
            const double d = segmentDistance(q, a, a + e);
            if (d < best) {
                best = d;
                normal = {-e.dy / length, e.dx / length};
            }
        }
    }
    return normal;
}

} // namespace

// True for weapons that strike through a live window instead of cutting continuously. The
// dropforge and the other legacy kinds are answered before the blueprint lookup, which stops the
// program if a kind has none.
bool committed(BotKind kind)
{
    if (kind == BotKind::dropforge) return true;
    if (kind.isLegacy()) return false;
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) missingMachine("blueprint catalogue", kind);
    return blueprint->mechanism().liveWindow().has_value();
}

bool active(BotKind kind, double phase)
{
    switch (kind) {
    case BotKind::kilnjaw:
    case BotKind::slagbar:
    case BotKind::keel:
    case BotKind::wedge:
        return true;
    case BotKind::dropforge: {
        if (!std::isfinite(phase)) return false;
        // The arm's swing mapped onto its stroke, kept as the stroke tables write it.
        const double stroke = ((phase + 0.9) / 1.8) * 0.48 / 0.48;
        return 0.35 < stroke && stroke < 0.75;
    }
    default:
        break;
    }
    const BotBlueprint* blueprint = kind.blueprint();
    if (!blueprint) missingMachine("blueprint catalogue", kind);
    if (!std::isfinite(phase)) return false;
    const std::optional<BotMechanism::LiveWindow> window = blueprint->mechanism().liveWindow();
    // Without a window the weapon is live at any finite phase. Both ends of a window count as
    // live, unlike the dropforge's.
    return !window || (window->low <= phase && phase <= window->high);
}

// Blends two poses at fraction t. Spin is blended as it stands, so whole turns between a and b are
// kept, while heading takes the short way round. `live` is worked out afresh from the blended
// spin, because a stroke may open or close between the ends.
WeaponPose interpolate(const WeaponPose& a, const WeaponPose& b, double t)
{
    WeaponPose pose;
    pose.kind = b.kind;
    pose.origin = lerp(a.origin, b.origin, t);
    pose.scale = lerp(a.scale, b.scale, t);
    pose.spin = a.spin + t * (b.spin - a.spin);
    pose.heading = a.heading + t * wrapped(b.heading - a.heading);
    pose.live = stepCuts(a, b) && active(pose.kind, pose.spin);
    return pose;
}

Vector inwardNormal(Point at, const WeaponPose& defender, const PolygonList* localHulls)
{
    // The outline is in the defender's frame and is placed by its pose, while `at` is a world
    // point. Null falls back on the hulls of the defender's kind.
    const PolygonList& outline = localHulls ? *localHulls : BotMaterial::hulls(defender.kind, false);
    return nearestEdgeNormal(at, BotMaterial::world(outline, defender));
}

std::optional<WeaponContact> contact(const PolygonList& material, std::span<const DamageMaterial> targets,
                                     const WeaponPose& defender, double fraction)
{
    // `material` must already be in world coordinates, since only the targets are placed here.
    // Index j pairs a placed polygon with its target, which is where the ids come from. The result
    // is the first hit in list order, not the deepest or nearest, and `fraction` is only passed
    // through.
    PolygonList placed;
    for (const DamageMaterial& target : targets)
        placed.push_back(target.polygon);
    BotMaterial::world(placed, defender, placed);
    for (const Polygon& m : material) {
        for (std::size_t j = 0; j < targets.size(); ++j) {
            if (const std::optional<Point> point = ContactGeometry::contact(m, placed[j]))
                return WeaponContact{*point,
                                     fraction,
                                     nearestEdgeNormal(*point, {&placed[j], 1}),
                                     targets[j].id,
                                     targets[j].componentID,
                                     defender};
        }
    }
    return std::nullopt;
}

// Both lists must share one frame; neither is moved here.
std::optional<Point> contact(const PolygonList& material, const PolygonList& hulls)
{
    for (const Polygon& m : material)
        for (const Polygon& h : hulls)
            if (const std::optional<Point> point = ContactGeometry::contact(m, h)) return point;
    return std::nullopt;
}

namespace {

// One sweep's working data. Kept per thread and reused, so a sweep allocates only once its lists
// have grown to the largest machines.
struct Sweep {
    // The defender's shapes in its frame, with their bounds, and as placed at the current sample.
    PolygonList local;
    std::vector<Bound> localBounds;
    PolygonList placed;
    std::vector<Bound> placedBounds;
    // The weapon: fixed material in the attacker's frame, and what is placed at the sample.
    PolygonList fixed;
    std::vector<Bound> fixedBounds;
    // The whole weapon at the sample's spin, in the attacker's frame; `rawPlaced` holds the same
    // polygons in the world under the same indices.
    PolygonList raw;
    PolygonList rawPlaced;
    std::vector<Bound> rawBounds;
    // Those of `raw` that touch the defender, kept in the attacker's frame because
    // `exposedMaterial` is given polygons in that frame.
    PolygonList touching;
    PolygonList exposed;
    // The exposed material in the world, which is what `firstContact` tests.
    PolygonList material;
    std::vector<Bound> materialBounds;
};

Sweep& sweepScratch()
{
    // Every call on a thread returns the same object, so a second sweep must not begin on that
    // thread while the first still uses it. Contents left by the previous sweep stay until
    // overwritten.
    thread_local Sweep sweep;
    return sweep;
}

// Moves a circle as its polygon moves, without visiting the vertices again. A local centre (10, 0)
// with radius 5, turned a quarter turn at scale 2 about origin (100, 0), becomes centre (100, 20)
// with radius 10. A zero scale collapses the shape, so it stops being solid.
Bound placedBound(const Bound& local, const WeaponPose& pose)
{
    const double cs = std::cos(pose.heading) * pose.scale;
    const double ss = std::sin(pose.heading) * pose.scale;
    const Point c = local.center;
    return {{pose.origin.x + cs * c.x - ss * c.y, pose.origin.y + ss * c.x + cs * c.y},
            local.radius * std::abs(pose.scale),
            local.solid && pose.scale != 0};
}

void boundsOf(const PolygonList& polygons, std::vector<Bound>& into)
{
    into.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i)
        into[i] = boundOf(polygons[i]);
}

void placeBounds(const std::vector<Bound>& local, const WeaponPose& pose, std::vector<Bound>& into)
{
    into.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i)
        into[i] = placedBound(local[i], pose);
}

// The smallest boundary distance over all pairs; pairs whose circles lie farther apart than the
// best so far cannot lower it.
double boundaryDistance(const PolygonList& a, const std::vector<Bound>& boundsA, const PolygonList& b,
                        const std::vector<Bound>& boundsB)
{
    // Stays at this value if either list is empty, which the march reads as nothing in the way.
    double best = DBL_MAX;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (gapBetween(boundsA[i], boundsB[j]) > best) continue;
            // Both directions are needed: the closest approach of two separate polygons has a
            // vertex of one against an edge of the other, and either may supply the vertex.
            best = vertexEdgeDistance(a[i], b[j], best);
            best = vertexEdgeDistance(b[j], a[i], best);
        }
    }
    return best;
}

std::optional<WeaponContact> firstContact(const Sweep& s, const std::vector<DamageMaterial>* targets,
                                          const WeaponPose& defender, double fraction)
{
    for (std::size_t i = 0; i < s.material.size(); ++i) {
        for (std::size_t j = 0; j < s.placed.size(); ++j) {
            const std::optional<Point> point =
                touch(s.material[i], s.materialBounds[i], s.placed[j], s.placedBounds[j]);
            if (!point) continue;
            // Without targets the hulls count as one body: the normal comes from the nearest edge
            // of any hull and the ids stay empty. With targets, only the struck shape's own
            // outline is used.
            if (!targets)
                return WeaponContact{*point, fraction, nearestEdgeNormal(*point, s.placed), {}, {}, defender};
            const DamageMaterial& target = (*targets)[j];
            return WeaponContact{*point,    fraction,           nearestEdgeNormal(*point, {&s.placed[j], 1}),
                                 target.id, target.componentID, defender};
        }
    }
    return std::nullopt;
}

} // namespace

// The attacker moves from a to b while the defender moves from c to d. Null `targets` tests the
// defender's plain hulls. The contact returned is from the first sample that touches, and it
// carries that sample's fraction and defender pose.
std::optional<WeaponContact> sweepContact(const WeaponPose& a, const WeaponPose& b, const WeaponPose& c,
                                          const WeaponPose& d, const std::vector<DamageMaterial>* targets,
                                          const PolygonList* attackerOcclusion)
{
    if (!stepCuts(a, b)) return std::nullopt;
    const BotKind kind = a.kind;

    const BotMaterial::WeaponBounds weaponBounds = BotMaterial::weaponBounds(kind);
    const double weaponRadius = weaponBounds.radius;
    const double defenderRadius = targets ? ComponentMaterial::radius(*targets) : BotMaterial::radii(d.kind);
    const double attackerScale = std::max(a.scale, b.scale);
    const double defenderScale = std::max(c.scale, d.scale);
    const double attackerTurn = wrapped(b.heading - a.heading);
    const double defenderTurn = wrapped(d.heading - c.heading);
    // An upper estimate of how much the gap can close over the whole step, summing growth, travel,
    // turning and weapon motion. Travel of 10 and a turn of 0.5 by a weapon of radius 30 at scale
    // 1 contribute 10 + 15 = 25. A movement left out here would let the march step over a contact.
    const double bound = weaponRadius * std::abs(b.scale - a.scale) +
                         defenderRadius * std::abs(d.scale - c.scale) + (b.origin - a.origin).length() +
                         (d.origin - c.origin).length() +
                         attackerScale * weaponRadius * std::abs(attackerTurn) +
                         defenderScale * defenderRadius * std::abs(defenderTurn) +
                         attackerScale * std::abs(b.spin - a.spin) * weaponBounds.phaseSpeed;
    // A pose off the map has no sensible clearance to march by.
    if (!std::isfinite(bound)) return std::nullopt;

    Sweep& s = sweepScratch();
    // With unchanged spin the exposed material is the same in the attacker's frame throughout, so
    // it is computed once and then only placed.
    const bool fixedMaterial = b.spin == a.spin;
    if (fixedMaterial) {
        BotMaterial::weapon(kind, a.spin, s.raw);
        BotMaterial::exposedMaterial(s.raw, kind, attackerOcclusion, s.fixed);
        boundsOf(s.fixed, s.fixedBounds);
    }
    if (targets) {
        s.local.resize(targets->size());
        for (std::size_t i = 0; i < targets->size(); ++i)
            s.local[i] = (*targets)[i].polygon;
    } else {
        s.local = BotMaterial::hulls(d.kind, false);
    }
    boundsOf(s.local, s.localBounds);

    // The live window: where a stroke opens or closes inside the step.
    double f0 = 0, f1 = 1;
    // Bisects for the moment the weapon becomes live or stops being so, then limits the march to
    // the live part. A dropforge going from spin −0.9 to 0 opens near −0.27, so f0 is about 0.63 /
    // 0.9 = 0.7.
    if (committed(kind) && b.spin > a.spin && active(kind, a.spin) != active(kind, b.spin)) {
        const bool liveAtStart = active(kind, a.spin);
        double lo = 0, hi = 1;
        for (int i = 0; i < windowHalvings; ++i) {
            const double mid = (lo + hi) / 2;
            const bool live = active(kind, a.spin + (b.spin - a.spin) * mid);
            // `lo` keeps the starting state and `hi` the other one, so the side chosen below is
            // the live one in both cases.
            if (live == liveAtStart) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        if (liveAtStart) {
            f1 = lo;
        } else {
            f0 = hi;
        }
    }

    // Like `interpolate`, but reuses the turn already wrapped and leaves out `stepCuts`, which was
    // settled on entry.
    const auto attackerAt = [&](double f) {
        WeaponPose pose;
        pose.kind = kind;
        pose.origin = lerp(a.origin, b.origin, f);
        pose.scale = lerp(a.scale, b.scale, f);
        pose.heading = a.heading + f * attackerTurn;
        pose.spin = a.spin + f * (b.spin - a.spin);
        pose.live = active(kind, pose.spin);
        return pose;
    };
    // Polygons and bounds are placed together, before any touch or clearance test, because those
    // tests pair them by index.
    const auto placeDefender = [&](const WeaponPose& defender) {
        BotMaterial::world(s.local, defender, s.placed);
        placeBounds(s.localBounds, defender, s.placedBounds);
    };

    if (bound >= stillBound) {
        double f = f0;
        for (int iteration = 0; iteration < maximumIterations; ++iteration) {
            const WeaponPose attacker = attackerAt(f);
            const WeaponPose defender = interpolate(c, d, f);
            placeDefender(defender);

            bool touched = false;
            if (fixedMaterial) {
                BotMaterial::world(s.fixed, attacker, s.material);
                placeBounds(s.fixedBounds, attacker, s.materialBounds);
            } else {
                // Changing spin can change what is exposed, so the whole weapon is tested first
                // and exposure is worked out only for polygons that touch.
                BotMaterial::weapon(kind, attacker.spin, s.raw);
                BotMaterial::world(s.raw, attacker, s.rawPlaced);
                boundsOf(s.rawPlaced, s.rawBounds);
                s.touching.clear();
                for (std::size_t i = 0; i < s.rawPlaced.size(); ++i) {
                    for (std::size_t j = 0; j < s.placed.size(); ++j) {
                        if (touch(s.rawPlaced[i], s.rawBounds[i], s.placed[j], s.placedBounds[j])) {
                            s.touching.push_back(s.raw[i]);
                            break;
                        }
                    }
                }
                touched = !s.touching.empty();
                // Only a live weapon's uncovered part is ever tested.
                s.material.clear();
                if (touched && attacker.live) {
                    BotMaterial::exposedMaterial(s.touching, kind, attackerOcclusion, s.exposed);
                    BotMaterial::world(s.exposed, attacker, s.material);
                    boundsOf(s.material, s.materialBounds);
                }
            }

            // Tested before advancing, so a contact already present at the start of the window is
            // reported there.
            if (attacker.live)
                if (std::optional<WeaponContact> hit = firstContact(s, targets, defender, f)) return hit;
            if (f >= f1) return std::nullopt;
            // A fixed weapon with nothing exposed stays that way for the whole step.
            if (fixedMaterial && s.material.empty()) return std::nullopt;

            double clearance = DBL_MAX;
            if (!fixedMaterial) {
                // Reaching this point while touching means the contact was covered or not live.
                // The overlap leaves no clearance, so the march creeps on by the minimum advance.
                if (touched) {
                    clearance = 0;
                } else if (!s.rawPlaced.empty()) {
                    clearance = boundaryDistance(s.rawPlaced, s.rawBounds, s.placed, s.placedBounds);
                }
            } else {
                for (std::size_t i = 0; i < s.material.size() && clearance > 0; ++i) {
                    for (std::size_t j = 0; j < s.placed.size() && clearance > 0; ++j) {
                        // A live weapon that overlapped would already have returned a hit, so the
                        // overlap test is needed only when it is not live.
                        const bool overlapping = !attacker.live && touch(s.material[i], s.materialBounds[i],
                                                                         s.placed[j], s.placedBounds[j]);
                        if (overlapping) {
                            clearance = 0;
                        } else if (gapBetween(s.materialBounds[i], s.placedBounds[j]) <= clearance) {
                            clearance = vertexEdgeDistance(s.material[i], s.placed[j], clearance);
                            clearance = vertexEdgeDistance(s.placed[j], s.material[i], clearance);
                        }
                    }
                }
            }
            // With clearance 10 and bound 40 the advance is 0.8 · 10 / 40 = 0.2 of the step. The
            // minimum keeps the march moving at zero clearance, and the outer limit makes it land
            // on f1 exactly, where the last test is due.
            f = std::min(f + std::max(std::min(clearanceShare * clearance / bound, f1 - f), minimumAdvance),
                         f1);
        }
    }

    // The one test left: at the window's end.
    const WeaponPose attacker = interpolate(a, b, f1);
    // Reached when the movement was too small to march or the iterations ran out.
    if (!attacker.live || !active(kind, attacker.spin)) return std::nullopt;
    const WeaponPose defender = interpolate(c, d, f1);
    placeDefender(defender);
    BotMaterial::weapon(kind, attacker.spin, s.raw);
    BotMaterial::exposedMaterial(s.raw, kind, attackerOcclusion, s.exposed);
    BotMaterial::world(s.exposed, attacker, s.material);
    boundsOf(s.material, s.materialBounds);
    return firstContact(s, targets, defender, f1);
}

int sweptSampleCount(const WeaponPose& a, const WeaponPose& b)
{
    // A spin change of 0.5 and travel of 10 give 60 + 40 = 100 samples; small steps still get 32.
    const double count = std::max(32.0, std::trunc(std::abs(b.spin - a.spin) * 120) +
                                            std::trunc((b.origin - a.origin).length() * 4));
    // Checked before converting: out of range, the conversion itself would be undefined.
    if (!std::isfinite(count) || count > double(std::numeric_limits<int>::max() - 1))
        modelFailure("swept sample count is not finite or does not fit");
    return static_cast<int>(count);
}

bool swept(const WeaponPose& a, const WeaponPose& b, Point defenderFrom, Point defenderTo,
           double defenderRadius, int /*steps*/)
{
    if (!stepCuts(a, b)) return false;
    const int n = sweptSampleCount(a, b);
    PolygonList raw, exposed, placed;
    // Both ends are sampled, so a count of 32 tests 33 poses.
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const WeaponPose pose = interpolate(a, b, t);
        // A blended pose may fall outside the live window even when the step as a whole can cut.
        if (!pose.live || !active(pose.kind, pose.spin)) continue;
        BotMaterial::weapon(pose.kind, pose.spin, raw);
        BotMaterial::exposedMaterial(raw, pose.kind, nullptr, exposed);
        BotMaterial::world(exposed, pose, placed);
        // The defender is a 64-point circle whose centre moves in step with the weapon.
        const Polygon circle = ContactGeometry::circle(lerp(defenderFrom, defenderTo, t), defenderRadius, 64);
        for (const Polygon& m : placed) {
            // Overlap counts if the clip leaves anything, or if a corner of either shape lies in
            // the other.
            if (!ContactGeometry::intersection(m, circle).empty()) return true;
            for (Point p : m)
                if (ContactGeometry::contains(p, circle)) return true;
            for (Point p : circle)
                if (ContactGeometry::contains(p, m)) return true;
        }
    }
    return false;
}

bool chassisContains(Point local, BotKind kind)
{
    // The point is in the machine's own frame. Hulls of fewer than three points enclose nothing
    // and are passed over.
    for (const Polygon& hull : BotMaterial::hulls(kind, true))
        if (hull.size() >= 3 && ContactGeometry::contains(local, hull)) return true;
    return false;
}

std::vector<Point> localCutters(BotKind kind, double spin)
{
    // Flattens the exposed weapon at this spin into one list of corners in the machine's frame;
    // where one polygon ends and the next begins is not kept.
    std::vector<Point> points;
    for (const Polygon& polygon : BotMaterial::exposedMaterial(BotMaterial::weapon(kind, spin), kind))
        points.insert(points.end(), polygon.begin(), polygon.end());
    return points;
}

} // namespace clanktide::WeaponHit
