#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "ClanktideCore/Model/Catalog/ModelError.hpp"
#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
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
constexpr double normalEdgeLength = 1e-7;
constexpr double stillBound = 1e-5;
constexpr double clearanceShare = 0.8;
constexpr int windowHalvings = 40;

// Brought into [−π, π] by whole turns; a non-finite difference has no short way round.
double wrapped(double delta)
{
    if (!std::isfinite(delta)) return std::numeric_limits<double>::quiet_NaN();
    if (std::abs(delta) > loopedTurns) delta = std::remainder(delta, turn);
    while (delta > pi)
        delta -= turn;
    while (delta < -pi)
        delta += turn;
    return delta;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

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

double squaredDistance(Point a, Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// From q to the segment a→b, squared; a zero-length segment is its point. A projection that falls
// off either end is clamped without dividing: the quotient would round to the same end.
inline double squaredSegmentDistance(Point q, Point a, Point b)
{
    const Vector e = b - a;
    const double length2 = e.dot(e);
    if (length2 == 0) return squaredDistance(q, a);
    const double along = (q - a).dot(e);
    double t = 1;
    if (along <= 0) {
        t = 0;
    } else if (!(along >= length2)) {
        t = std::min(along / length2, 1.0);
    }
    return squaredDistance(q, a + e * t);
}

double segmentDistance(Point q, Point a, Point b) { return std::sqrt(squaredSegmentDistance(q, a, b)); }

struct EdgeBox {
    double minX, maxX, minY, maxY;

    // The box around a polygon with points.
    static EdgeBox around(std::span<const Point> polygon)
    {
        EdgeBox box{polygon[0].x, polygon[0].x, polygon[0].y, polygon[0].y};
        for (Point p : polygon) {
            box.minX = std::min(box.minX, p.x);
            box.maxX = std::max(box.maxX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxY = std::max(box.maxY, p.y);
        }
        return box;
    }

    // From the point to the box, squared; 0 inside.
    double squaredGap(Point q) const
    {
        const double dx = std::max({minX - q.x, 0.0, q.x - maxX});
        const double dy = std::max({minY - q.y, 0.0, q.y - maxY});
        return dx * dx + dy * dy;
    }
};

// A polygon's edges boxed for distance queries, each box grown by room for rounding far beyond any
// distance's error, so a box farther than the best so far proves its edges' distances are too. Runs of
// edges share a box, so a vertex near one side of a long outline skips the far runs at once.
struct EdgeIndex {
    static constexpr std::size_t run = 8;
    EdgeBox all{};
    std::vector<EdgeBox> edges, runs;

    void build(std::span<const Point> polygon)
    {
        const std::size_t n = polygon.size();
        edges.resize(n);
        runs.resize((n + run - 1) / run);
        if (n == 0) return;
        const EdgeBox box = EdgeBox::around(polygon);
        const double room =
            1e-7 * (1 + std::abs(box.minX) + std::abs(box.maxX) + std::abs(box.minY) + std::abs(box.maxY));
        all = {box.minX - room, box.maxX + room, box.minY - room, box.maxY + room};
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = polygon[i], b = polygon[i + 1 == n ? 0 : i + 1];
            edges[i] = {std::min(a.x, b.x) - room, std::max(a.x, b.x) + room, std::min(a.y, b.y) - room,
                        std::max(a.y, b.y) + room};
            EdgeBox& r = runs[i / run];
            if (i % run == 0) {
                r = edges[i];
            } else {
                r = {std::min(r.minX, edges[i].minX), std::max(r.maxX, edges[i].maxX),
                     std::min(r.minY, edges[i].minY), std::max(r.maxY, edges[i].maxY)};
            }
        }
    }
};

// From one box to another, squared; 0 when they overlap.
double squaredGap(const EdgeBox& a, const EdgeBox& b)
{
    const double dx = std::max({a.minX - b.maxX, 0.0, b.minX - a.maxX});
    const double dy = std::max({a.minY - b.maxY, 0.0, b.minY - a.maxY});
    return dx * dx + dy * dy;
}

// Nearest vertex-to-edge distance one way, squared: every vertex of `from` against every edge of `to`,
// both boxed by their indexes. Square roots keep their order, so the nearest is found without taking
// them; the minimum does not depend on the order the edges are met in. A run of `from`'s edges holds
// its vertices in its box, so a run far from `to` passes over them all.
double squaredVertexEdgeDistance(std::span<const Point> from, const EdgeIndex& fromIndex,
                                 std::span<const Point> to, const EdgeIndex& index, double best)
{
    const std::size_t n = to.size();
    if (n == 0) return best;
    for (std::size_t run = 0; run < fromIndex.runs.size(); ++run) {
        if (squaredGap(fromIndex.runs[run], index.all) > best) continue;
        const std::size_t last = std::min(from.size(), (run + 1) * EdgeIndex::run);
        for (std::size_t v = run * EdgeIndex::run; v < last; ++v) {
            const Point q = from[v];
            if (index.all.squaredGap(q) > best) continue;
            for (std::size_t r = 0; r < index.runs.size(); ++r) {
                if (index.runs[r].squaredGap(q) > best) continue;
                const std::size_t end = std::min(n, (r + 1) * EdgeIndex::run);
                for (std::size_t i = r * EdgeIndex::run; i < end; ++i) {
                    if (index.edges[i].squaredGap(q) > best) continue;
                    best = std::min(best, squaredSegmentDistance(q, to[i], to[i + 1 == n ? 0 : i + 1]));
                }
            }
        }
    }
    return best;
}

Vector nearestEdgeNormal(Point q, std::span<const Polygon> outline)
{
    double best = std::numeric_limits<double>::infinity();
    Vector normal{0, 0};
    for (const Polygon& polygon : outline) {
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point a = polygon[i];
            const Point b = polygon[i + 1 == n ? 0 : i + 1];
            const Vector e = b - a;
            const double length = std::sqrt(e.dot(e));
            if (!(length > normalEdgeLength)) continue;
            const double d = segmentDistance(q, a, b);
            if (d < best) {
                best = d;
                normal = {-e.dy / length, e.dx / length};
            }
        }
    }
    return normal;
}

// What decides a machine's liveness, looked up once: the sweep asks at every sample.
struct Liveness {
    bool always = false;
    bool committed = false;
    std::optional<BotMechanism::LiveWindow> window;
};

const Liveness& liveness(BotKind kind)
{
    static const std::array<Liveness, BotKind::count> table = [] {
        std::array<Liveness, BotKind::count> t;
        for (BotKind k : BotKind::allCases()) {
            Liveness& l = t[k.index()];
            if (k == BotKind::dropforge) {
                l.committed = true;
            } else if (k.isLegacy()) {
                l.always = true;
            } else {
                const BotBlueprint* blueprint = k.blueprint();
                if (!blueprint) missingMachine("blueprint catalogue", k);
                l.window = blueprint->mechanism().liveWindow();
                l.committed = l.window.has_value();
            }
        }
        return t;
    }();
    return table[kind.index()];
}

} // namespace

bool committed(BotKind kind) { return liveness(kind).committed; }

bool active(BotKind kind, double phase)
{
    const Liveness& l = liveness(kind);
    if (l.always) return true;
    if (!std::isfinite(phase)) return false;
    if (kind == BotKind::dropforge) {
        // The arm's swing mapped onto its stroke, kept as the stroke tables write it.
        const double stroke = ((phase + 0.9) / 1.8) * 0.48 / 0.48;
        return 0.35 < stroke && stroke < 0.75;
    }
    return !l.window || (l.window->low <= phase && phase <= l.window->high);
}

namespace {

// The poses between two, with what does not depend on where between worked out once.
struct Between {
    const WeaponPose& a;
    const WeaponPose& b;
    double turn;
    bool cuts;

    Between(const WeaponPose& from, const WeaponPose& to)
        : a(from), b(to), turn(wrapped(to.heading - from.heading)), cuts(stepCuts(from, to))
    {
    }

    WeaponPose operator()(double t) const
    {
        WeaponPose pose;
        pose.kind = b.kind;
        pose.origin = lerp(a.origin, b.origin, t);
        pose.scale = lerp(a.scale, b.scale, t);
        pose.spin = a.spin + t * (b.spin - a.spin);
        pose.heading = a.heading + t * turn;
        pose.live = cuts && active(pose.kind, pose.spin);
        return pose;
    }
};

} // namespace

WeaponPose interpolate(const WeaponPose& a, const WeaponPose& b, double t) { return Between(a, b)(t); }

Vector inwardNormal(Point at, const WeaponPose& defender, const PolygonList* localHulls)
{
    const PolygonList& outline = localHulls ? *localHulls : BotMaterial::hulls(defender.kind, false);
    return nearestEdgeNormal(at, BotMaterial::world(outline, defender));
}

std::optional<WeaponContact> contact(const PolygonList& material, std::span<const DamageMaterial> targets,
                                     const WeaponPose& defender, double fraction)
{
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

std::optional<Point> contact(const PolygonList& material, const PolygonList& hulls)
{
    for (const Polygon& m : material)
        for (const Polygon& h : hulls)
            if (const std::optional<Point> point = ContactGeometry::contact(m, h)) return point;
    return std::nullopt;
}

namespace {

// How far a polygon reaches from a centre: every vertex lies within `radius`, and every point its
// slackened containment test accepts, or its clipping keeps, within `reach`. Two polygons farther
// apart than that cannot touch, so the sweep neither places nor tests them.
struct Bound {
    Point center;
    double radius = 0;
    double reach = std::numeric_limits<double>::infinity();
};

constexpr std::array<Vector, 8> compass{{{1, 0},
                                         {std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                         {0, 1},
                                         {-std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2},
                                         {-1, 0},
                                         {-std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2},
                                         {0, -1},
                                         {std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2}}};

// The compass direction nearest a vector's.
std::size_t octant(Vector v)
{
    // tan(π/8).
    constexpr double t = std::numbers::sqrt2 - 1;
    const double ax = std::abs(v.dx), ay = std::abs(v.dy);
    if (ay <= t * ax) return v.dx >= 0 ? 0 : 4;
    if (ax <= t * ay) return v.dy >= 0 ? 2 : 6;
    if (v.dx >= 0) return v.dy >= 0 ? 1 : 7;
    return v.dy >= 0 ? 3 : 5;
}

// Containment accepts a point when every edge cross product is at least −slack; each edge thus
// bounds the accepted points by a half-plane a little outside it. Eight edges facing eight ways
// already enclose them in a small polygon, whose farthest corner bounds the reach. `slack` is the
// containment slack in the polygon's own units.
double reachOf(std::span<const Point> polygon, Point center, double radius, double slack)
{
    const std::size_t n = polygon.size();
    if (n < 3 || !std::isfinite(slack) || !std::isfinite(radius))
        return std::numeric_limits<double>::infinity();
    struct Side {
        Vector out;
        double limit;
    };
    // Any edges bound the points; the one facing each way most squarely bounds them tightest. Facing is
    // compared squared, so only the chosen edges need their length.
    std::array<std::size_t, compass.size()> chosen;
    chosen.fill(n);
    std::array<double, compass.size()> facing{}, lengths2{};
    for (std::size_t i = 0; i < n; ++i) {
        const Vector e = polygon[i + 1 == n ? 0 : i + 1] - polygon[i];
        const double length2 = e.dot(e);
        if (!(length2 > 0)) continue;
        const Vector out{e.dy, -e.dx};
        const std::size_t m = octant(out);
        const double f = out.dot(compass[m]);
        if (chosen[m] == n || f * f * lengths2[m] > facing[m] * facing[m] * length2) {
            chosen[m] = i;
            facing[m] = f;
            lengths2[m] = length2;
        }
    }
    std::array<Side, compass.size()> sides{};
    for (std::size_t m = 0; m < compass.size(); ++m) {
        if (chosen[m] == n) continue;
        const Point a = polygon[chosen[m]];
        const double length = std::sqrt(lengths2[m]);
        const Vector e = polygon[chosen[m] + 1 == n ? 0 : chosen[m] + 1] - a;
        const Vector out{e.dy / length, -e.dx / length};
        sides[m] = {out, out.dot(a - Point{}) + slack / length};
    }
    // Clip a box far larger than the polygon by the eight half-planes.
    const double half = 1e3 * (radius + 1);
    std::array<Point, 24> first, second;
    std::size_t count = 4;
    first[0] = {center.x - half, center.y - half};
    first[1] = {center.x + half, center.y - half};
    first[2] = {center.x + half, center.y + half};
    first[3] = {center.x - half, center.y + half};
    std::array<Point, 24>* current = &first;
    std::array<Point, 24>* next = &second;
    for (std::size_t m = 0; m < compass.size() && count > 0; ++m) {
        if (chosen[m] == n) continue;
        const Side side = sides[m];
        std::size_t kept = 0;
        Point prev = (*current)[count - 1];
        double sPrev = side.limit - side.out.dot(prev - Point{});
        for (std::size_t k = 0; k < count && kept + 2 <= next->size(); ++k) {
            const Point g = (*current)[k];
            const double s = side.limit - side.out.dot(g - Point{});
            if ((sPrev >= 0) != (s >= 0)) (*next)[kept++] = prev + (g - prev) * (sPrev / (sPrev - s));
            if (s >= 0) (*next)[kept++] = g;
            prev = g;
            sPrev = s;
        }
        count = kept;
        std::swap(current, next);
    }
    // Square roots keep their order: the farthest corner is found squared.
    double farthest2 = 0;
    for (std::size_t k = 0; k < count; ++k)
        farthest2 = std::max(farthest2, squaredDistance((*current)[k], center));
    const double reach = std::max(radius, std::sqrt(farthest2));
    // Still touching the box: the edges do not enclose the polygon (it has no area).
    if (!(reach < half / 4)) return std::numeric_limits<double>::infinity();
    return reach * (1 + 1e-9) + 1e-9;
}

Bound boundOf(std::span<const Point> polygon, double slack)
{
    if (polygon.empty()) return {};
    const EdgeBox box = EdgeBox::around(polygon);
    const Point center{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
    double radius2 = 0;
    for (Point p : polygon)
        radius2 = std::max(radius2, squaredDistance(p, center));
    const double radius = std::sqrt(radius2);
    return {center, radius, reachOf(polygon, center, radius, slack)};
}

// One circle around several bounds.
Bound boundAround(const std::vector<Bound>& bounds)
{
    if (bounds.empty()) return {};
    double minX = bounds[0].center.x, maxX = minX, minY = bounds[0].center.y, maxY = minY;
    for (const Bound& b : bounds) {
        minX = std::min(minX, b.center.x);
        maxX = std::max(maxX, b.center.x);
        minY = std::min(minY, b.center.y);
        maxY = std::max(maxY, b.center.y);
    }
    Bound around{{(minX + maxX) / 2, (minY + maxY) / 2}, 0, 0};
    for (const Bound& b : bounds) {
        const double offset = distance(b.center, around.center);
        around.radius = std::max(around.radius, offset + b.radius);
        around.reach = std::max(around.reach, offset + b.reach);
    }
    return around;
}

// Room for rounding between a bound and the points it encloses.
double roundingRoom(const Bound& a, const Bound& b)
{
    return 1e-7 * (1 + std::abs(a.center.x) + std::abs(a.center.y) + std::abs(b.center.x) +
                   std::abs(b.center.y) + a.radius + b.radius);
}

// False only when the two cannot touch. Unknown (non-finite) bounds may always touch.
bool mayTouch(const Bound& a, const Bound& b)
{
    // Compared squared: the rounding room is far wider than squaring's error.
    const double within = roundingRoom(a, b) + std::max(a.radius + b.reach, a.reach + b.radius);
    return !(squaredDistance(a.center, b.center) > within * within);
}

// A lower bound of the distance between their points; 0 when unknown.
double gapBetween(const Bound& a, const Bound& b)
{
    const double gap = distance(a.center, b.center) - a.radius - b.radius - roundingRoom(a, b);
    return gap > 0 ? gap : 0;
}

// The cosine and sine of the last heading placed: a step that does not turn asks for the same one at
// every sample.
struct Turning {
    std::uint64_t heading = 0;
    double cos = 1, sin = 0;

    void turnTo(double h)
    {
        if (std::bit_cast<std::uint64_t>(h) == heading) return;
        heading = std::bit_cast<std::uint64_t>(h);
        cos = std::cos(h);
        sin = std::sin(h);
    }
};

// Local points into the arena, exactly as `BotMaterial::world` places them.
struct Placement {
    Point origin;
    double cs = 1, ss = 0, scale = 1;

    explicit Placement(const WeaponPose& pose)
        : origin(pose.origin), cs(std::cos(pose.heading) * pose.scale),
          ss(std::sin(pose.heading) * pose.scale), scale(pose.scale)
    {
    }

    Placement(const WeaponPose& pose, Turning& turning) : origin(pose.origin), scale(pose.scale)
    {
        turning.turnTo(pose.heading);
        cs = turning.cos * pose.scale;
        ss = turning.sin * pose.scale;
    }

    Point operator()(Point q) const
    {
        return {origin.x + cs * q.x - ss * q.y, origin.y + ss * q.x + cs * q.y};
    }

    void operator()(const Polygon& local, Polygon& into) const
    {
        into.resize(local.size());
        for (std::size_t k = 0; k < local.size(); ++k)
            into[k] = (*this)(local[k]);
    }

    Bound operator()(const Bound& local) const
    {
        return {(*this)(local.center), local.radius * std::abs(scale), local.reach * std::abs(scale)};
    }
};

// The containment slack of a polygon in its own frame, for every scale from `smallest` up.
double localSlack(double smallest)
{
    if (!(smallest > 0)) return std::numeric_limits<double>::infinity();
    return -ContactGeometry::containmentSlack / (smallest * smallest);
}

void boundsOf(const PolygonList& polygons, double slack, std::vector<Bound>& into)
{
    into.resize(polygons.size());
    for (std::size_t i = 0; i < polygons.size(); ++i)
        into[i] = boundOf(polygons[i], slack);
}

// Placed polygons with their bounds.
struct Shapes {
    PolygonList polygons;
    std::vector<Bound> bounds;
    Bound all;

    // Places every polygon of a local list.
    void place(const PolygonList& local, const std::vector<Bound>& localBounds, const Bound& localAll,
               const WeaponPose& pose, Turning& turning)
    {
        placePolygons(local, pose, turning);
        const Placement placement(pose, turning);
        bounds.resize(localBounds.size());
        for (std::size_t i = 0; i < localBounds.size(); ++i)
            bounds[i] = placement(localBounds[i]);
        all = placement(localAll);
    }

    // Places every polygon of a local list, without bounds.
    void placePolygons(const PolygonList& local, const WeaponPose& pose, Turning& turning)
    {
        const Placement placement(pose, turning);
        polygons.resize(local.size());
        for (std::size_t i = 0; i < local.size(); ++i)
            placement(local[i], polygons[i]);
    }

    // Places one polygon of a local list, leaving the others as they were.
    void placeOne(const PolygonList& local, std::size_t i, const WeaponPose& pose, Turning& turning)
    {
        polygons.resize(local.size());
        Placement(pose, turning)(local[i], polygons[i]);
    }

    // Bounds worked out from polygons already in the arena.
    void measure()
    {
        boundsOf(polygons, -ContactGeometry::containmentSlack, bounds);
        all = boundAround(bounds);
    }
};

// The defender's outline, placed polygon by polygon only when something comes near it.
struct Defender {
    PolygonList local;
    // The slack the bounds were measured with; NaN before the first measure.
    double slack = std::numeric_limits<double>::quiet_NaN();
    std::vector<Bound> localBounds;
    Bound localAll;
    PolygonList placed;
    std::vector<Bound> bounds;
    std::vector<EdgeIndex> indexes;
    // Which sample each polygon, bound and index was last placed for.
    std::vector<std::uint64_t> placedAt, boundAt, indexedAt;
    std::uint64_t sample = 0;
    // The placement the sample's polygons are placed by, bit for bit: samples that leave the defender
    // where it was keep them.
    std::array<std::uint64_t, 4> placedBy{};
    bool placedByKnown = false;
    Turning turning;
    Bound all;
    Placement placement{WeaponPose{}};
    WeaponPose pose;

    void measure(double containmentSlack)
    {
        slack = containmentSlack;
        boundsOf(local, slack, localBounds);
        localAll = boundAround(localBounds);
        placed.resize(local.size());
        bounds.resize(local.size());
        indexes.resize(local.size());
        placedAt.assign(local.size(), 0);
        boundAt.assign(local.size(), 0);
        indexedAt.assign(local.size(), 0);
        sample = 0;
        placedByKnown = false;
    }

    void moveTo(const WeaponPose& at)
    {
        pose = at;
        const std::array<std::uint64_t, 4> by{
            std::bit_cast<std::uint64_t>(at.origin.x), std::bit_cast<std::uint64_t>(at.origin.y),
            std::bit_cast<std::uint64_t>(at.heading), std::bit_cast<std::uint64_t>(at.scale)};
        if (placedByKnown && by == placedBy) return;
        placedBy = by;
        placedByKnown = true;
        placement = Placement(at, turning);
        ++sample;
        all = placement(localAll);
    }

    const Bound& bound(std::size_t j)
    {
        if (boundAt[j] != sample) {
            bounds[j] = placement(localBounds[j]);
            boundAt[j] = sample;
        }
        return bounds[j];
    }

    const Polygon& operator[](std::size_t j)
    {
        if (placedAt[j] != sample) {
            placement(local[j], placed[j]);
            placedAt[j] = sample;
        }
        return placed[j];
    }

    const EdgeIndex& index(std::size_t j)
    {
        if (indexedAt[j] != sample) {
            indexes[j].build((*this)[j]);
            indexedAt[j] = sample;
        }
        return indexes[j];
    }

    const PolygonList& placeAll()
    {
        for (std::size_t j = 0; j < local.size(); ++j)
            (*this)[j];
        return placed;
    }

    std::size_t size() const { return local.size(); }
};

// `ContactGeometry::contact` of a placed polygon with a defender polygon, skipping pairs too far apart.
std::optional<Point> touch(const Polygon& polygon, const Bound& bound, Defender& defender, std::size_t j)
{
    if (!mayTouch(bound, defender.bound(j))) return std::nullopt;
    return ContactGeometry::contact(polygon, defender[j]);
}

// The pair that gave the last clearance: from one sample to the next it is most often the nearest
// again, and measured first it rules most of the others out at once.
struct NearestPair {
    std::size_t mine = SIZE_MAX, theirs = SIZE_MAX;
};

// The smallest boundary distance from the placed polygons to the defender, below `best`.

double clearance(const Shapes& shapes, Defender& defender, double best, NearestPair& hint)
{
    if (best == 0 || shapes.polygons.empty() || defender.size() == 0) return best;
    double best2 = best == DBL_MAX ? std::numeric_limits<double>::infinity() : best * best;
    const auto farther = [&](const Bound& a, const Bound& b) {
        const double gap = gapBetween(a, b);
        return gap * gap > best2;
    };
    // The placed polygons' edges are boxed once each, when first measured.
    thread_local std::vector<EdgeIndex> indexes;
    thread_local std::vector<char> indexed;
    indexes.resize(std::max(indexes.size(), shapes.polygons.size()));
    indexed.assign(shapes.polygons.size(), 0);
    const auto measurePair = [&](std::size_t i, std::size_t j) {
        if (farther(shapes.bounds[i], defender.bound(j))) return;
        if (!indexed[i]) {
            indexes[i].build(shapes.polygons[i]);
            indexed[i] = 1;
        }
        const Polygon& theirs = defender[j];
        const EdgeIndex& theirIndex = defender.index(j);
        const double before = best2;
        best2 = squaredVertexEdgeDistance(shapes.polygons[i], indexes[i], theirs, theirIndex, best2);
        best2 = squaredVertexEdgeDistance(theirs, theirIndex, shapes.polygons[i], indexes[i], best2);
        if (best2 < before) hint = {i, j};
    };
    const NearestPair first = hint;
    const bool hinted = first.mine < shapes.polygons.size() && first.theirs < defender.size();
    if (hinted) measurePair(first.mine, first.theirs);
    // The nearest polygon first: the distance it gives rules most of the others out at once.
    thread_local std::vector<double> gaps;
    gaps.resize(defender.size());
    std::size_t nearest = 0;
    double nearestGap = DBL_MAX;
    for (std::size_t j = 0; j < defender.size(); ++j) {
        const double gap = gapBetween(shapes.all, defender.bound(j));
        gaps[j] = gap;
        if (gap < nearestGap) {
            nearest = j;
            nearestGap = gap;
        }
    }
    const auto measureOthers = [&](std::size_t i, std::size_t j) {
        if (!hinted || i != first.mine || j != first.theirs) measurePair(i, j);
    };
    for (std::size_t i = 0; i < shapes.polygons.size(); ++i)
        measureOthers(i, nearest);
    for (std::size_t j = 0; j < defender.size() && best2 > 0; ++j) {
        if (j == nearest || gaps[j] * gaps[j] > best2) continue;
        for (std::size_t i = 0; i < shapes.polygons.size(); ++i)
            measureOthers(i, j);
    }
    return best2 == std::numeric_limits<double>::infinity() ? DBL_MAX : std::sqrt(best2);
}

// Working lists, kept per thread so a sweep stops allocating once they have grown to the largest
// machines.
struct Scratch {
    Defender defender;
    PolygonList raw;
    PolygonList fixed;
    std::vector<Bound> fixedBounds;
    Bound fixedAll;
    Turning attackerTurning;
    Shapes weapon;
    Shapes material;
    PolygonList touching;
    PolygonList exposed;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

// The pair of polygons last seen resting on each other: while the weapon is not live, overlap is all
// that counts, and from one sample to the next it rarely moves. A vertex of one inside the other
// proves the overlap more cheaply than clipping.
struct Resting {
    bool known = false;
    std::size_t mine = 0, theirs = 0;
    std::optional<std::size_t> vertex;
    bool vertexIsMine = true;

    void witness(const Polygon& a, const Polygon& b)
    {
        vertex.reset();
        for (std::size_t k = 0; k < a.size() && !vertex; ++k)
            if (ContactGeometry::contains(a[k], b)) vertex = k, vertexIsMine = true;
        for (std::size_t k = 0; k < b.size() && !vertex; ++k)
            if (ContactGeometry::contains(b[k], a)) vertex = k, vertexIsMine = false;
    }

    void rest(std::size_t i, std::size_t j, const Polygon& a, const Polygon& b)
    {
        known = true;
        mine = i;
        theirs = j;
        witness(a, b);
    }

    bool still(const PolygonList& polygons, Defender& defender)
    {
        if (!known || mine >= polygons.size()) return false;
        const Polygon& a = polygons[mine];
        const Polygon& b = defender[theirs];
        if (vertex) {
            const bool inside = vertexIsMine ? *vertex < a.size() && ContactGeometry::contains(a[*vertex], b)
                                             : *vertex < b.size() && ContactGeometry::contains(b[*vertex], a);
            if (inside) return true;
        }
        if (!ContactGeometry::contact(a, b)) return false;
        witness(a, b);
        return true;
    }
};

std::optional<WeaponContact> firstContact(const Shapes& material, Defender& defender,
                                          const std::vector<DamageMaterial>* targets, double fraction)
{
    for (std::size_t i = 0; i < material.polygons.size(); ++i) {
        for (std::size_t j = 0; j < defender.size(); ++j) {
            const std::optional<Point> point = touch(material.polygons[i], material.bounds[i], defender, j);
            if (!point) continue;
            if (!targets)
                return WeaponContact{*point, fraction, nearestEdgeNormal(*point, defender.placeAll()),
                                     {},     {},       defender.pose};
            const DamageMaterial& target = (*targets)[j];
            return WeaponContact{*point,    fraction,           nearestEdgeNormal(*point, {&defender[j], 1}),
                                 target.id, target.componentID, defender.pose};
        }
    }
    return std::nullopt;
}

} // namespace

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
    const double bound = weaponRadius * std::abs(b.scale - a.scale) +
                         defenderRadius * std::abs(d.scale - c.scale) + (b.origin - a.origin).length() +
                         (d.origin - c.origin).length() +
                         attackerScale * weaponRadius * std::abs(attackerTurn) +
                         defenderScale * defenderRadius * std::abs(defenderTurn) +
                         attackerScale * std::abs(b.spin - a.spin) * weaponBounds.phaseSpeed;
    // A pose off the map has no clearance to march by.
    if (!std::isfinite(bound)) return std::nullopt;

    Scratch& s = scratch();
    Defender& defender = s.defender;
    // Slice after slice the defender offers the same outline; its bounds are then kept.
    const double slack = localSlack(std::min(c.scale, d.scale));
    bool same = std::bit_cast<std::uint64_t>(slack) == std::bit_cast<std::uint64_t>(defender.slack);
    if (targets) {
        same = same && defender.local.size() == targets->size();
        for (std::size_t j = 0; same && j < targets->size(); ++j)
            same = defender.local[j] == (*targets)[j].polygon;
        if (!same) {
            defender.local.resize(targets->size());
            for (std::size_t j = 0; j < targets->size(); ++j)
                defender.local[j] = (*targets)[j].polygon;
        }
    } else {
        same = same && defender.local == BotMaterial::hulls(d.kind, false);
        if (!same) defender.local = BotMaterial::hulls(d.kind, false);
    }
    if (!same) defender.measure(slack);

    const bool fixedMaterial = b.spin == a.spin;
    if (fixedMaterial) {
        BotMaterial::weapon(kind, a.spin, s.raw);
        BotMaterial::exposedMaterial(s.raw, kind, attackerOcclusion, s.fixed);
        boundsOf(s.fixed, localSlack(std::min(a.scale, b.scale)), s.fixedBounds);
        s.fixedAll = boundAround(s.fixedBounds);
    }

    // The live window: where a stroke opens or closes inside the step.
    double f0 = 0, f1 = 1;
    if (committed(kind) && b.spin > a.spin && active(kind, a.spin) != active(kind, b.spin)) {
        const bool liveAtStart = active(kind, a.spin);
        double lo = 0, hi = 1;
        for (int i = 0; i < windowHalvings; ++i) {
            const double mid = (lo + hi) / 2;
            if (active(kind, a.spin + (b.spin - a.spin) * mid) == liveAtStart) {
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

    if (bound >= stillBound) {
        Resting resting;
        NearestPair nearestPair;
        const Between defenderBetween(c, d);
        double f = f0;
        for (int iteration = 0; iteration < maximumIterations; ++iteration) {
            WeaponPose attacker;
            attacker.kind = kind;
            attacker.origin = lerp(a.origin, b.origin, f);
            attacker.scale = lerp(a.scale, b.scale, f);
            attacker.heading = a.heading + f * attackerTurn;
            attacker.spin = a.spin + f * (b.spin - a.spin);
            attacker.live = active(kind, attacker.spin);
            defender.moveTo(defenderBetween(f));

            bool touched = false;
            // Whether the fixed material still rests where it last did; only the resting polygon is then
            // placed, since out of its window nothing else of it is looked at.
            bool stillResting = false, restingAsked = false;
            if (fixedMaterial) {
                if (!attacker.live && resting.known && resting.mine < s.fixed.size()) {
                    s.material.placeOne(s.fixed, resting.mine, attacker, s.attackerTurning);
                    stillResting = resting.still(s.material.polygons, defender);
                    restingAsked = true;
                }
                if (!stillResting)
                    s.material.place(s.fixed, s.fixedBounds, s.fixedAll, attacker, s.attackerTurning);
            } else {
                BotMaterial::weapon(kind, attacker.spin, s.raw);
                s.touching.clear();
                s.material.polygons.clear();
                s.material.bounds.clear();
                // As with fixed material, a weapon still resting where it did needs no more placed.
                if (!attacker.live && resting.known && resting.mine < s.raw.size()) {
                    s.weapon.placeOne(s.raw, resting.mine, attacker, s.attackerTurning);
                    touched = resting.still(s.weapon.polygons, defender);
                }
                if (!touched) {
                    s.weapon.placePolygons(s.raw, attacker, s.attackerTurning);
                    s.weapon.measure();
                    for (std::size_t i = 0; i < s.weapon.polygons.size(); ++i) {
                        // Out of its window the weapon cuts nothing: all that matters is whether it rests on
                        // the defender.
                        if (touched && !attacker.live) break;
                        if (!mayTouch(s.weapon.bounds[i], defender.all)) continue;
                        for (std::size_t j = 0; j < defender.size(); ++j) {
                            if (touch(s.weapon.polygons[i], s.weapon.bounds[i], defender, j)) {
                                s.touching.push_back(s.raw[i]);
                                touched = true;
                                if (!attacker.live) resting.rest(i, j, s.weapon.polygons[i], defender[j]);
                                break;
                            }
                        }
                    }
                }
                // Only a live weapon's uncovered part is ever tested, so it is only then worked out.
                if (touched && attacker.live) {
                    BotMaterial::exposedMaterial(s.touching, kind, attackerOcclusion, s.exposed);
                    BotMaterial::world(s.exposed, attacker, s.material.polygons);
                    s.material.measure();
                }
            }

            if (attacker.live)
                if (std::optional<WeaponContact> hit = firstContact(s.material, defender, targets, f))
                    return hit;
            if (f >= f1) return std::nullopt;
            if (fixedMaterial && s.material.polygons.empty()) return std::nullopt;

            double room = DBL_MAX;
            if (!fixedMaterial) {
                if (touched) {
                    room = 0;
                } else if (!s.weapon.polygons.empty()) {
                    room = clearance(s.weapon, defender, DBL_MAX, nearestPair);
                }
            } else {
                // Resting in contact leaves no room; only a live weapon has just been seen not to touch.
                if (stillResting ||
                    (!attacker.live && !restingAsked && resting.still(s.material.polygons, defender))) {
                    room = 0;
                } else if (!attacker.live) {
                    for (std::size_t j = 0; j < defender.size() && room > 0; ++j) {
                        if (!mayTouch(s.material.all, defender.bound(j))) continue;
                        for (std::size_t i = 0; i < s.material.polygons.size() && room > 0; ++i) {
                            if (touch(s.material.polygons[i], s.material.bounds[i], defender, j)) {
                                room = 0;
                                resting.rest(i, j, s.material.polygons[i], defender[j]);
                            }
                        }
                    }
                }
                room = clearance(s.material, defender, room, nearestPair);
            }
            f = std::min(f + std::max(std::min(clearanceShare * room / bound, f1 - f), minimumAdvance), f1);
        }
    }

    // The one test left: at the window's end.
    const WeaponPose attacker = interpolate(a, b, f1);
    if (!attacker.live || !active(kind, attacker.spin)) return std::nullopt;
    defender.moveTo(interpolate(c, d, f1));
    BotMaterial::weapon(kind, attacker.spin, s.raw);
    BotMaterial::exposedMaterial(s.raw, kind, attackerOcclusion, s.exposed);
    BotMaterial::world(s.exposed, attacker, s.material.polygons);
    s.material.measure();
    return firstContact(s.material, defender, targets, f1);
}

int sweptSampleCount(const WeaponPose& a, const WeaponPose& b)
{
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
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const WeaponPose pose = interpolate(a, b, t);
        if (!pose.live || !active(pose.kind, pose.spin)) continue;
        BotMaterial::weapon(pose.kind, pose.spin, raw);
        BotMaterial::exposedMaterial(raw, pose.kind, nullptr, exposed);
        BotMaterial::world(exposed, pose, placed);
        const Polygon circle = ContactGeometry::circle(lerp(defenderFrom, defenderTo, t), defenderRadius, 64);
        for (const Polygon& m : placed) {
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
    for (const Polygon& hull : BotMaterial::hulls(kind, true))
        if (hull.size() >= 3 && ContactGeometry::contains(local, hull)) return true;
    return false;
}

std::vector<Point> localCutters(BotKind kind, double spin)
{
    std::vector<Point> points;
    for (const Polygon& polygon : BotMaterial::exposedMaterial(BotMaterial::weapon(kind, spin), kind))
        points.insert(points.end(), polygon.begin(), polygon.end());
    return points;
}

} // namespace clanktide::WeaponHit
