#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include "ClanktideCore/Model/Geometry/PolygonBuffer.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace clanktide::ContactGeometry {

namespace {

// Working storage for clipping stages: machine-sized polygons stay on the stack, so a call
// allocates nothing but its result; only an unusually large polygon spills to the heap.
class ScratchPolygon {
public:
    ScratchPolygon() : data_(storage_.points) {}
    ScratchPolygon(const ScratchPolygon&) = delete;
    ScratchPolygon& operator=(const ScratchPolygon&) = delete;

    void clear() { size_ = 0; }

    void push(Point p)
    {
        if (size_ == capacity_) [[unlikely]]
            grow();
        data_[size_++] = p;
    }

    std::span<const Point> points() const { return {data_, size_}; }

private:
    static constexpr std::size_t inlineCapacity = 128;

    [[gnu::noinline]] void grow()
    {
        if (data_ == storage_.points) spill_.assign(data_, data_ + size_);
        spill_.resize(capacity_ * 2);
        data_ = spill_.data();
        capacity_ = spill_.size();
    }

    // A union keeps the inline points uninitialised until written.
    union Storage {
        Storage() {}
        Point points[inlineCapacity];
    } storage_;
    Point* data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = inlineCapacity;
    std::vector<Point> spill_;
};

// Side of `g` against the directed line a→b: positive on its left.
double side(Point a, Point b, Point g) { return (b - a).cross(g - a); }

Point crossing(Point prev, Point g, double sPrev, double s)
{
    return {prev.x + (g.x - prev.x) * sPrev / (sPrev - s), prev.y + (g.y - prev.y) * sPrev / (sPrev - s)};
}

// One clipping stage against the line a→b, keeping its left side and the line itself; with a right
// output, that side too in the same walk, as a second stage keeping the right side would give it. A
// point on the line belongs to both.
template <bool withRight>
void clipHalfPlane(std::span<const Point> input, Point a, Point b, ScratchPolygon& left,
                   ScratchPolygon* right)
{
    left.clear();
    if constexpr (withRight) right->clear();
    if (input.empty()) return;
    const Vector edge = b - a;
    Point prev = input.back();
    double sPrev = edge.cross(prev - a);
    for (Point g : input) {
        const double s = edge.cross(g - a);
        if ((sPrev >= 0) != (s >= 0)) left.push(crossing(prev, g, sPrev, s));
        if (s >= 0) left.push(g);
        if constexpr (withRight) {
            if ((sPrev <= 0) != (s <= 0)) right->push(crossing(prev, g, sPrev, s));
            if (s <= 0) right->push(g);
        }
        prev = g;
        sPrev = s;
    }
}

// Clips the subject to the convex polygon through two alternating buffers; the result is a view of
// one of them.
std::span<const Point> clipConvex(std::span<const Point> subject, std::span<const Point> clip,
                                  ScratchPolygon& first, ScratchPolygon& second)
{
    std::span<const Point> current = subject;
    ScratchPolygon* target = &first;
    for (std::size_t k = 0; k < clip.size(); ++k) {
        clipHalfPlane<false>(current, clip[k], clip[(k + 1) % clip.size()], *target, nullptr);
        current = target->points();
        if (current.empty()) break;
        target = target == &first ? &second : &first;
    }
    return current;
}

void appendQuad(Polygon& out, Point p0, Point c, Point e)
{
    for (int i = 1; i <= curveSamples; ++i) {
        const double t = double(i) / curveSamples;
        const double u = 1 - t;
        const double w0 = u * u, w1 = 2 * t * u, w2 = t * t;
        out.push_back({w0 * p0.x + w1 * c.x + w2 * e.x, w0 * p0.y + w1 * c.y + w2 * e.y});
    }
}

void appendCubic(Polygon& out, Point p0, Point c1, Point c2, Point e)
{
    for (int i = 1; i <= curveSamples; ++i) {
        const double t = double(i) / curveSamples;
        const double u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * t * (u * u), w2 = 3 * (t * t) * u, w3 = t * t * t;
        out.push_back(
            {w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * e.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * e.y});
    }
}

Point centroid(std::span<const Point> polygon)
{
    double x = 0, y = 0;
    for (Point p : polygon) {
        x += p.x;
        y += p.y;
    }
    const double n = double(polygon.size());
    return {x / n, y / n};
}

struct Projection {
    double min = DBL_MAX;
    double max = -DBL_MAX;
};

Projection project(std::span<const Point> polygon, Vector axis)
{
    Projection r;
    for (Point p : polygon) {
        const double d = p.x * axis.dx + p.y * axis.dy;
        r.min = std::min(r.min, d);
        r.max = std::max(r.max, d);
    }
    return r;
}

} // namespace

double area(std::span<const Point> polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = polygon[i];
        const Point q = polygon[i + 1 == n ? 0 : i + 1];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum / 2;
}

Polygon vertices(const Path& path) { return vertices(std::span<const PathElement>(path.elements())); }

Polygon vertices(std::span<const PathElement> elements)
{
    using Kind = PathElement::Kind;
    std::size_t capacity = 0;
    for (const PathElement& e : elements) {
        if (e.kind == Kind::move || e.kind == Kind::line) capacity += 1;
        if (e.kind == Kind::quad || e.kind == Kind::cubic) capacity += curveSamples;
    }
    Polygon out;
    out.reserve(capacity);
    for (const PathElement& e : elements) {
        switch (e.kind) {
        case Kind::move:
        case Kind::line:
            out.push_back(e.points[0]);
            break;
        // A curve continues from the last point gathered; with none it has nothing to start from.
        case Kind::quad:
            if (!out.empty()) appendQuad(out, out.back(), e.points[0], e.points[1]);
            break;
        case Kind::cubic:
            if (!out.empty()) appendCubic(out, out.back(), e.points[0], e.points[1], e.points[2]);
            break;
        case Kind::close:
            break;
        }
    }
    if (out.size() >= 2) {
        const Vector gap = out.back() - out.front();
        if (std::sqrt(gap.dx * gap.dx + gap.dy * gap.dy) <= closingPointDistance) out.pop_back();
    }
    if (out.size() >= 3 && area(out) < 0) std::reverse(out.begin(), out.end());
    return out;
}

Path path(std::span<const Point> polygon)
{
    Path result;
    if (polygon.empty()) return result;
    result.moveTo(polygon[0]);
    for (std::size_t i = 1; i < polygon.size(); ++i)
        result.lineTo(polygon[i]);
    result.close();
    return result;
}

Polygon circle(Point center, double radius, int count)
{
    Polygon out;
    if (count <= 0) return out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double theta = 2 * std::numbers::pi * i / count;
        out.push_back({center.x + radius * std::cos(theta), center.y + radius * std::sin(theta)});
    }
    return out;
}

bool contains(Point point, std::span<const Point> convex)
{
    const std::size_t n = convex.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (side(convex[i], convex[i + 1 == n ? 0 : i + 1], point) < containmentSlack) return false;
    }
    return true;
}

Polygon intersection(std::span<const Point> subject, std::span<const Point> clip)
{
    ScratchPolygon first, second;
    const std::span<const Point> result = clipConvex(subject, clip, first, second);
    return Polygon(result.begin(), result.end());
}

double intersectionArea(std::span<const Point> subject, std::span<const Point> clip)
{
    ScratchPolygon first, second;
    return area(clipConvex(subject, clip, first, second));
}

namespace {

// Peels the subject along each cutter edge, handing every piece outside that edge to `keep`.
template <typename Keep> void peel(std::span<const Point> subject, std::span<const Point> cutter, Keep keep)
{
    ScratchPolygon outside, first, second;
    std::span<const Point> remainder = subject;
    ScratchPolygon* target = &first;
    bool cut = false;
    for (std::size_t k = 0; k < cutter.size(); ++k) {
        const Point a = cutter[k];
        const Point b = cutter[(k + 1) % cutter.size()];
        // A point repeated has no side: every point would lie on its line, inside and outside at once.
        const Vector e = b - a;
        if (std::sqrt(e.dx * e.dx + e.dy * e.dy) < degenerateEdgeLength) continue;
        cut = true;
        clipHalfPlane<true>(remainder, a, b, *target, &outside);
        const std::span<const Point> piece = outside.points();
        if (piece.size() >= 3 && std::abs(area(piece)) > minimumPieceArea) keep(piece);
        remainder = target->points();
        if (remainder.empty()) break;
        target = target == &first ? &second : &first;
    }
    // A cutter that is one point over and over covers nothing.
    if (!cut && !cutter.empty() && subject.size() >= 3 && std::abs(area(subject)) > minimumPieceArea)
        keep(subject);
}

} // namespace

PolygonList subtract(std::span<const Point> subject, std::span<const Point> cutter)
{
    PolygonList pieces;
    // At most one piece per cutter edge.
    pieces.reserve(cutter.size());
    peel(subject, cutter,
         [&](std::span<const Point> piece) { pieces.emplace_back(piece.begin(), piece.end()); });
    return pieces;
}

void subtract(std::span<const Point> subject, std::span<const Point> cutter, PolygonBuffer& into)
{
    peel(subject, cutter, [&](std::span<const Point> piece) { into.add(piece); });
}

std::optional<Separation> separation(std::span<const Point> a, std::span<const Point> b)
{
    if (a.size() < 3 || b.size() < 3) return std::nullopt;
    const Vector d = centroid(a) - centroid(b);
    double best = DBL_MAX;
    Vector bestNormal;
    bool found = false;
    for (const std::span<const Point> polygon : {a, b}) {
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vector e = polygon[i + 1 == n ? 0 : i + 1] - polygon[i];
            const double length = std::sqrt(e.dx * e.dx + e.dy * e.dy);
            if (length < degenerateEdgeLength) continue;
            Vector axis{-e.dy / length, e.dx / length};
            if (d.dot(axis) < 0) axis = -axis;
            const Projection pa = project(a, axis);
            const Projection pb = project(b, axis);
            if (pa.max < pb.min || pb.max < pa.min) return std::nullopt;
            const double overlap = pb.max - pa.min;
            if (overlap < best) {
                best = overlap;
                bestNormal = axis;
                found = true;
            }
        }
    }
    // No usable axis (coincident or non-finite points) would otherwise report a huge push along a
    // zero normal.
    if (!found || !std::isfinite(best)) return std::nullopt;
    return Separation{bestNormal, best};
}

std::optional<Point> contact(std::span<const Point> a, std::span<const Point> b)
{
    ScratchPolygon first, second;
    const std::span<const Point> clipped = clipConvex(a, b, first, second);
    if (!clipped.empty()) return clipped.front();
    for (Point p : a) {
        if (contains(p, b)) return p;
    }
    for (Point p : b) {
        if (contains(p, a)) return p;
    }
    return std::nullopt;
}

} // namespace clanktide::ContactGeometry
