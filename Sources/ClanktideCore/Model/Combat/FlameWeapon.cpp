#include "ClanktideCore/Model/Combat/FlameWeapon.hpp"

#include "ClanktideCore/Model/Combat/BotMaterial.hpp"
#include "ClanktideCore/Model/Combat/FlameProfile.hpp"
#include "ClanktideCore/Model/Gear/BattleGear.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Geometry/PolygonBuffer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace clanktide::FlameWeapon {

namespace {

using platform::geometry::Point;

// The cone is worked in ray coordinates about its apex: a local point p lies on the ray
// u = (p.x − ox) / (p.y − apexY) at nearness s = 1 / (p.y − apexY). Rays from the apex become
// vertical lines and straight edges stay straight, so "the first solid thing along each ray" is the
// upper envelope of the blockers' edges, and the flame is everything below it. Cutting the cone by
// every edge's shadow instead shatters it into thousands of slivers.
struct RayPoint {
    double u = 0;
    double s = 0;
};

// s along one straight edge in ray coordinates, anchored at one of its ends for precision.
struct Line {
    RayPoint anchor;
    double slope = 0;

    double at(double u) const { return anchor.s + slope * (u - anchor.u); }

    static Line through(RayPoint a, RayPoint b) { return {a, (b.s - a.s) / (b.u - a.u)}; }
};

// Over the rays u0…u1 the flame stops at one line: a blocker edge, or the cone's far edge (tag 0).
struct Band {
    double u0 = 0;
    double u1 = 0;
    Line line;
    int tag = 0;
};

constexpr int farEdgeTag = 0;

struct ConeFrame {
    Polygon corners;
    double ox = 0, oy = 0, k = 0, farY = 0, apexY = 0;
    // Apex-to-edge heights of the outlet and far edges, and their nearness values.
    double nearT = 0, farT = 0, nearS = 0, farS = 0;

    ConeFrame(Polygon quad, Point outlet, double halfWidth, double slope)
        : corners(std::move(quad)), ox(outlet.x), oy(outlet.y), k(slope), farY(corners[2].y),
          apexY(oy - halfWidth / slope), nearT(oy - apexY), farT(farY - apexY), nearS(1 / nearT),
          farS(1 / farT)
    {
    }

    // Overlap points lie beyond the outlet; one the clipping's rounding put nearer the apex, on it or
    // behind it is taken on the outlet, so only a point that is not finite gives a ray that is not.
    RayPoint ray(Point p) const
    {
        const double t = std::max(p.y - apexY, nearT);
        return {std::clamp((p.x - ox) / t, -k, k), std::min(1 / t, nearS)};
    }

    // The cone's own corners stand exactly where the cone was built, so an unblocked flame is the
    // cone itself.
    Point outletPoint(double u) const
    {
        if (u <= -k) return corners[0];
        if (u >= k) return corners[1];
        return {ox + u * nearT, oy};
    }

    Point stopPoint(double u, const Band& band) const
    {
        if (band.tag == farEdgeTag) {
            if (u <= -k) return corners[3];
            if (u >= k) return corners[2];
            return {ox + u * farT, farY};
        }
        const double t = 1 / std::clamp(band.line.at(u), farS, nearS);
        return {ox + u * t, apexY + t};
    }
};

struct Workspace {
    Polygon local;
    Polygon overlap;
    std::vector<RayPoint> ray;
    std::vector<RayPoint> chain;
    std::vector<Band> bands;
    std::vector<Band> spare;
    PolygonBuffer pieces;
    Polygon piece;
};

bool samePoint(Point a, Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= degenerateLength * degenerateLength;
}

// Drops points that repeat their predecessor (the clipper leaves them where edges meet): a
// zero-length edge has no inside or outside.
void dropRepeats(Polygon& polygon)
{
    std::size_t kept = 0;
    for (const Point p : polygon) {
        if (kept > 0 && samePoint(p, polygon[kept - 1])) continue;
        polygon[kept++] = p;
    }
    while (kept > 1 && samePoint(polygon[kept - 1], polygon[0]))
        --kept;
    polygon.resize(kept);
}

struct Bounds {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;

    void add(Point p)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Touching does not count: an overlap without area blocks nothing.
    bool overlaps(const Bounds& o) const
    {
        return maxX > o.minX && minX < o.maxX && maxY > o.minY && minY < o.maxY;
    }
};

// +1 or −1 for a convex polygon turning that way, 0 when it is not convex (nearly straight turns
// count as either).
int convexTurn(std::span<const RayPoint> q)
{
    int turn = 0;
    const std::size_t n = q.size();
    for (std::size_t i = 0; i < n; ++i) {
        const RayPoint a = q[i], b = q[(i + 1) % n], c = q[(i + 2) % n];
        const double e1u = b.u - a.u, e1s = b.s - a.s, e2u = c.u - b.u, e2s = c.s - b.s;
        const double cross = e1u * e2s - e1s * e2u;
        const double scale = (std::abs(e1u) + std::abs(e1s)) * (std::abs(e2u) + std::abs(e2s));
        if (std::abs(cross) <= 1e-9 * scale) continue;
        const int sign = cross > 0 ? 1 : -1;
        if (turn == 0)
            turn = sign;
        else if (sign != turn)
            return 0;
    }
    return turn;
}

void push(std::vector<Band>& out, double u0, double u1, const Line& line, int tag)
{
    if (!(u1 > u0)) return;
    if (!out.empty() && out.back().tag == tag && out.back().u1 == u0) {
        out.back().u1 = u1;
        return;
    }
    out.push_back({u0, u1, line, tag});
}

// Raises the envelope to a chain of points of strictly increasing u wherever the chain is nearer;
// every chain edge takes a tag of its own.
void raise(std::vector<Band>& bands, std::vector<Band>& out, std::span<const RayPoint> chain, int& lastTag)
{
    out.clear();
    const double first = chain.front().u;
    const double last = chain.back().u;
    std::size_t i = 0;
    for (; i < bands.size() && bands[i].u1 <= first; ++i)
        out.push_back(bands[i]);
    // The bands cover every ray of the cone and the chain lies within it; a chain outside is
    // rounding gone wild and raises nothing.
    if (i == bands.size() || !(first < last)) return;
    push(out, bands[i].u0, first, bands[i].line, bands[i].tag);

    std::size_t j = 0;
    Line edge = Line::through(chain[0], chain[1]);
    int edgeTag = ++lastTag;
    double at = first;
    while (at < last && i < bands.size() && j + 1 < chain.size()) {
        const Band& band = bands[i];
        const double end = std::min(band.u1, chain[j + 1].u);
        const double before = edge.at(at) - band.line.at(at);
        const double after = edge.at(end) - band.line.at(end);
        if (before <= 0 && after <= 0) {
            push(out, at, end, band.line, band.tag);
        } else if (before >= 0 && after >= 0) {
            push(out, at, end, edge, edgeTag);
        } else {
            const double crossing = std::clamp(at + (end - at) * before / (before - after), at, end);
            const bool edgeFirst = before > 0;
            push(out, at, crossing, edgeFirst ? edge : band.line, edgeFirst ? edgeTag : band.tag);
            push(out, crossing, end, edgeFirst ? band.line : edge, edgeFirst ? band.tag : edgeTag);
        }
        at = end;
        if (band.u1 <= end) ++i;
        if (chain[j + 1].u <= end && ++j + 1 < chain.size()) {
            edge = Line::through(chain[j], chain[j + 1]);
            edgeTag = ++lastTag;
        }
    }
    if (i < bands.size()) {
        push(out, at, bands[i].u1, bands[i].line, bands[i].tag);
        ++i;
    }
    for (; i < bands.size(); ++i)
        out.push_back(bands[i]);
    std::swap(bands, out);
}

// The side of a convex polygon facing the apex, from its leftmost ray to its rightmost; only that
// side can be the first thing a ray meets.
void facingChain(std::span<const RayPoint> q, int turn, std::vector<RayPoint>& chain)
{
    const std::size_t n = q.size();
    std::size_t left = 0, right = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (q[i].u < q[left].u || (q[i].u == q[left].u && q[i].s > q[left].s)) left = i;
        if (q[i].u > q[right].u || (q[i].u == q[right].u && q[i].s > q[right].s)) right = i;
    }
    // Turning clockwise in (u, s) the walk from the leftmost point runs along the near side.
    const std::size_t step = turn < 0 ? 1 : n - 1;
    chain.clear();
    for (std::size_t i = left;; i = (i + step) % n) {
        if (chain.empty() || q[i].u > chain.back().u) chain.push_back(q[i]);
        if (i == right) break;
    }
}

void addBlocker(const ConeFrame& cone, Workspace& ws, int& lastTag)
{
    ws.overlap = ContactGeometry::intersection(ws.local, cone.corners);
    dropRepeats(ws.overlap);
    if (ws.overlap.size() < 3 || !(std::abs(ContactGeometry::area(ws.overlap)) >= degenerateArea)) return;

    ws.ray.clear();
    // A point that is not finite (a blocker near the limits of double) has no ray to block.
    for (const Point p : ws.overlap) {
        const RayPoint r = cone.ray(p);
        if (std::isfinite(r.u) && std::isfinite(r.s)) ws.ray.push_back(r);
    }
    if (ws.ray.size() < 2) return;
    if (const int turn = convexTurn(ws.ray); turn != 0) {
        facingChain(ws.ray, turn, ws.chain);
        if (ws.chain.size() >= 2) raise(ws.bands, ws.spare, ws.chain, lastTag);
        return;
    }
    // A hollow blocker: any of its edges may face the apex.
    for (std::size_t i = 0; i < ws.ray.size(); ++i) {
        RayPoint a = ws.ray[i], b = ws.ray[(i + 1) % ws.ray.size()];
        if (a.u == b.u) continue;
        if (a.u > b.u) std::swap(a, b);
        const RayPoint edge[] = {a, b};
        raise(ws.bands, ws.spare, edge, lastTag);
    }
}

} // namespace

std::optional<double> length(BotKind kind)
{
    if (kind.gear() != BattleGear::flame) return std::nullopt;
    return FlameProfile::forKind(kind).range;
}

Polygon cone(const BotFlamePort& port, BotKind kind)
{
    const std::optional<double> reach = length(kind);
    const double w = port.halfWidth;
    const Point o = port.outlet;
    if (!reach || !(w > 0) || !std::isfinite(w) || !std::isfinite(o.x) || !std::isfinite(o.y) ||
        !(port.halfAngle > 0 && port.halfAngle < std::numbers::pi / 2))
        return {};
    // The reach is worked about the apex behind the outlet: an apex lost in the outlet's rounding
    // (or beyond any distance) leaves no rays to work with.
    const double apexDistance = w / std::tan(port.halfAngle);
    if (!std::isfinite(apexDistance) || !(apexDistance > minimumApexDistance * std::max(1.0, std::abs(o.y))))
        return {};
    const double spread = w + *reach * std::tan(port.halfAngle);
    return {{o.x - w, o.y}, {o.x + w, o.y}, {o.x + spread, o.y + *reach}, {o.x - spread, o.y + *reach}};
}

PolygonList exposed(const BotFlamePort& port, const WeaponPose& pose, std::span<const Polygon> blockers)
{
    PolygonList result;
    exposed(port, pose, blockers, result);
    return result;
}

void exposed(const BotFlamePort& port, const WeaponPose& pose, std::span<const Polygon> blockers,
             PolygonList& into)
{
    Polygon quad = cone(port, pose.kind);
    if (quad.empty() || !(pose.scale > 0) || !std::isfinite(pose.scale)) {
        into.clear();
        return;
    }
    // Kept across calls: a burning flame asks every slice.
    thread_local Workspace ws;
    const ConeFrame frame(std::move(quad), port.outlet, port.halfWidth, std::tan(port.halfAngle));

    ws.bands.assign(1, Band{-frame.k, frame.k, Line{{0, frame.farS}, 0}, farEdgeTag});
    int lastTag = farEdgeTag;
    const double c = std::cos(pose.heading), s = std::sin(pose.heading);
    // Most furniture lies far from the flame; its arena bounds say so before any point is turned.
    Bounds reach;
    for (const Point p : frame.corners)
        reach.add({pose.origin.x + pose.scale * (c * p.x - s * p.y),
                   pose.origin.y + pose.scale * (s * p.x + c * p.y)});
    for (const Polygon& blocker : blockers) {
        if (blocker.size() < 3) continue;
        Bounds bounds;
        for (const Point p : blocker)
            bounds.add(p);
        if (!bounds.overlaps(reach)) continue;
        ws.local.clear();
        for (const Point p : blocker) {
            const double dx = p.x - pose.origin.x, dy = p.y - pose.origin.y;
            ws.local.push_back({(c * dx + s * dy) / pose.scale, (-s * dx + c * dy) / pose.scale});
        }
        addBlocker(frame, ws, lastTag);
    }

    ws.pieces.clear();
    for (const Band& band : ws.bands) {
        ws.piece.assign({frame.outletPoint(band.u0), frame.outletPoint(band.u1),
                         frame.stopPoint(band.u1, band), frame.stopPoint(band.u0, band)});
        dropRepeats(ws.piece);
        if (ws.piece.size() >= 3 && ContactGeometry::area(ws.piece) > degenerateArea) ws.pieces.add(ws.piece);
    }
    ws.pieces.copyTo(into);
    BotMaterial::world(into, pose, into);
}

} // namespace clanktide::FlameWeapon
