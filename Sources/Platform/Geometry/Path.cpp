/*
 * Builds, transforms and queries vector paths kept as one flat list of elements. The shape
 * builders all go through the basic move, line, curve and close operations, which keep the current
 * point and the subpath start in step with the list. Bounds are taken from the curves themselves,
 * by solving for their turning points. Hit testing and dashing instead flatten the path to point
 * lists first, so they work on straight segments.
 */
#include "Platform/Geometry/Path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::geometry {
namespace {

using Kind = PathElement::Kind;

// Control distance of a cubic quarter circle of radius 1.
constexpr double kQuarterArc = 0.5522847498307936;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

Point quadAt(Point p0, Point c, Point e, double t)
{
    double u = 1 - t;
    return {u * u * p0.x + 2 * t * u * c.x + t * t * e.x, u * u * p0.y + 2 * t * u * c.y + t * t * e.y};
}

Point cubicAt(Point p0, Point c1, Point c2, Point e, double t)
{
    double u = 1 - t;
    double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * e.x, a * p0.y + b * c1.y + c * c2.y + d * e.y};
}

// Parameters in (0, 1) where one coordinate of a cubic has a turning point.
int cubicExtrema(double p0, double c1, double c2, double e, double out[2])
{
    // Derivative / 3 = a t² + b t + c.
    double a = -p0 + 3 * c1 - 3 * c2 + e;
    double b = 2 * (p0 - 2 * c1 + c2);
    double c = c1 - p0;
    int n = 0;
    // The ends 0 and 1 are dropped because the caller adds the end points itself. At most two
    // values are kept, which is all `out` can hold.
    auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    // Without a squared term the derivative is a line with at most one root; an elevated quadratic
    // lands here. Dividing by this tiny `a` further down would blow up.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return n;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the coordinate runs one way along the whole curve.
    if (disc < 0) return 0;
    double root = std::sqrt(disc);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
    return n;
}

} // namespace

int PathElement::pointCount() const
{
    switch (kind) {
    case Kind::move:
    case Kind::line:
        return 1;
    case Kind::quad:
        return 2;
    case Kind::cubic:
        return 3;
    // Close stores the subpath start as its single point, so end() can index it like any other
    // element.
    case Kind::close:
        return 1;
    }
    return 1;
}

Path Path::rect(Rect r)
{
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(Rect r, double cornerWidth, double cornerHeight)
{
    Path p;
    p.addRoundedRect(r, cornerWidth, cornerHeight);
    return p;
}

Path Path::ellipse(Rect r)
{
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::circle(Point center, double radius)
{
    return ellipse({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
}

Path Path::polygon(std::span<const Point> points)
{
    Path p;
    if (points.empty()) return p;
    p.addLines(points);
    p.close();
    return p;
}

void Path::moveTo(Point p)
{
    elements_.push_back({Kind::move, {p}});
    // Remembered for close(), which returns the current point here.
    subpathStart_ = p;
    current_ = p;
}

void Path::ensureStart(Point p)
{
    // A lineTo on an empty path therefore gives a move and a line to the same point. After close()
    // a current point still exists, so no move is inserted then.
    if (!current_) moveTo(p);
}

void Path::lineTo(Point p)
{
    ensureStart(p);
    elements_.push_back({Kind::line, {p}});
    current_ = p;
}

void Path::quadTo(Point control, Point end)
{
    ensureStart(control);
    elements_.push_back({Kind::quad, {control, end}});
    current_ = end;
}

void Path::cubicTo(Point control1, Point control2, Point end)
{
    ensureStart(control1);
    elements_.push_back({Kind::cubic, {control1, control2, end}});
    current_ = end;
}

void Path::close()
{
    // With no current point there is no subpath to close, and no element is added.
    if (!current_) return;
    elements_.push_back({Kind::close, {subpathStart_}});
    current_ = subpathStart_;
}

void Path::addRect(Rect r)
{
    // Normalising first makes the start corner and direction hold for negative sizes too.
    r = r.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addRoundedRect(Rect r, double cornerWidth, double cornerHeight)
{
    r = r.standardized();
    // Radii stop at half a side: on a 10 by 4 rectangle a corner height of 5 becomes 2. The clamp
    // needs a non-negative upper bound, hence the standardized rectangle.
    double rx = std::clamp(cornerWidth, 0.0, r.width() / 2);
    double ry = std::clamp(cornerHeight, 0.0, r.height() / 2);
    // One zero radius is enough to make the corners square. The negated tests also catch NaN.
    if (!(rx > 0) || !(ry > 0)) {
        addRect(r);
        return;
    }
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    moveTo({x0 + rx, y0});
    // The straight edges are added even when the radii use up the whole side and leave them no
    // length, so a rounded rectangle has ten elements whatever its radii.
    lineTo({x1 - rx, y0});
    cubicTo({x1 - rx + kx, y0}, {x1, y0 + ry - ky}, {x1, y0 + ry});
    lineTo({x1, y1 - ry});
    cubicTo({x1, y1 - ry + ky}, {x1 - rx + kx, y1}, {x1 - rx, y1});
    lineTo({x0 + rx, y1});
    cubicTo({x0 + rx - kx, y1}, {x0, y1 - ry + ky}, {x0, y1 - ry});
    lineTo({x0, y0 + ry});
    cubicTo({x0, y0 + ry - ky}, {x0 + rx - kx, y0}, {x0 + rx, y0});
    close();
}

void Path::addEllipse(Rect r)
{
    r = r.standardized();
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    // Control points lie this far along the tangent from each axis point; a radius of 100 gives
    // about 55.2.
    double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Non-finite input adds nothing, not even the joining line.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius)) return;
    constexpr double tau = 2 * std::numbers::pi;
    double sweep = endAngle - startAngle;
    if (!clockwise) {
        // An end before the start wraps forward: from 270° to 0° the sweep is -270°, which becomes
        // 90°. More than a full turn is cut to one.
        if (sweep < 0) sweep = std::fmod(sweep, tau) + tau;
        if (sweep > tau) sweep = tau;
    } else {
        // Mirror image of the case above: clockwise from 0° to 90° becomes a sweep of -270°.
        if (sweep > 0) sweep = std::fmod(sweep, tau) - tau;
        if (sweep < -tau) sweep = -tau;
    }
    Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (current_)
        lineTo(start);
    else
        moveTo(start);

    // The small tolerance keeps rounding from adding a fifth segment to a full turn. A zero sweep
    // still gets one segment, so the division below is valid.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // For a quarter turn this is 4/3 · tan(22.5°) ≈ 0.5523 times the radius, matching kQuarterArc.
    // A clockwise step makes it negative, which turns the control points round without separate
    // formulas.
    double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double a0 = angle, a1 = angle + step;
        Point p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
        Point p1{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
        cubicTo({p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)},
                {p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)}, p1);
        angle = a1;
    }
}

void Path::addLines(std::span<const Point> points)
{
    if (points.empty()) return;
    moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        lineTo(points[i]);
}

void Path::addPath(const Path& other, const AffineTransform& t)
{
    // Replayed through the builder methods rather than copied, so this path's current point and
    // subpath start follow along.
    for (const PathElement& e : other.elements_) {
        switch (e.kind) {
        case Kind::move:
            moveTo(t.apply(e.points[0]));
            break;
        case Kind::line:
            lineTo(t.apply(e.points[0]));
            break;
        case Kind::quad:
            quadTo(t.apply(e.points[0]), t.apply(e.points[1]));
            break;
        case Kind::cubic:
            cubicTo(t.apply(e.points[0]), t.apply(e.points[1]), t.apply(e.points[2]));
            break;
        case Kind::close:
            // The stored point is not needed: the replayed move has already set the transformed
            // start.
            close();
            break;
        }
    }
}

std::optional<Point> Path::currentPoint() const { return current_; }

Rect Path::boundingBox() const
{
    Rect box = Rect::null();
    Point last{};
    for (const PathElement& e : elements_) {
        switch (e.kind) {
        case Kind::move:
        case Kind::line:
            box = box.united(e.points[0]);
            break;
        case Kind::quad: {
            // Elevating the quadratic to a cubic reuses the cubic extrema.
            Point c1 = lerp(last, e.points[0], 2.0 / 3.0), c2 = lerp(e.points[1], e.points[0], 2.0 / 3.0);
            box = box.united(e.points[1]);
            double ts[2];
            // x and y turn at different parameters, so each is solved on its own. For (0,0),
            // control (1,2), end (2,0), y turns at t = 0.5 where the curve reaches 1, so the box
            // is 1 high, not 2.
            for (int n = cubicExtrema(last.x, c1.x, c2.x, e.points[1].x, ts), i = 0; i < n; ++i)
                box = box.united(quadAt(last, e.points[0], e.points[1], ts[i]));
            for (int n = cubicExtrema(last.y, c1.y, c2.y, e.points[1].y, ts), i = 0; i < n; ++i)
                box = box.united(quadAt(last, e.points[0], e.points[1], ts[i]));
            break;
        }
        case Kind::cubic: {
            const auto& p = e.points;
            box = box.united(p[2]);
            double ts[2];
            for (int n = cubicExtrema(last.x, p[0].x, p[1].x, p[2].x, ts), i = 0; i < n; ++i)
                box = box.united(cubicAt(last, p[0], p[1], p[2], ts[i]));
            for (int n = cubicExtrema(last.y, p[0].y, p[1].y, p[2].y, ts), i = 0; i < n; ++i)
                box = box.united(cubicAt(last, p[0], p[1], p[2], ts[i]));
            break;
        }
        // Closing returns to a point the box already holds.
        case Kind::close:
            break;
        }
        // Curve elements do not store their start, so the previous element's end must be carried
        // along.
        last = e.end();
    }
    return box;
}

Path Path::transformed(const AffineTransform& t) const
{
    Path out = *this;
    for (PathElement& e : out.elements_)
        for (Point& p : e.points)
            p = t.apply(p);
    // The builder state is mapped as well, so elements added to the result continue from the
    // transformed position.
    out.subpathStart_ = t.apply(subpathStart_);
    if (out.current_) out.current_ = t.apply(*out.current_);
    return out;
}

std::vector<std::vector<Point>> Path::flattened(int curveSteps) const
{
    // At least one step, so a curve always contributes its end point and the division below is
    // never by zero.
    curveSteps = std::max(curveSteps, 1);
    std::vector<std::vector<Point>> subpaths;
    Point last{};
    for (const PathElement& e : elements_) {
        if (e.kind == Kind::move || subpaths.empty()) {
            subpaths.emplace_back();
            if (e.kind != Kind::move) subpaths.back().push_back(last);
        }
        std::vector<Point>& out = subpaths.back();
        switch (e.kind) {
        case Kind::move:
        case Kind::line:
            out.push_back(e.points[0]);
            break;
        case Kind::quad:
            // Starts at 1 because the curve's first point is already in the list; the last step
            // has t exactly 1.
            for (int i = 1; i <= curveSteps; ++i)
                out.push_back(quadAt(last, e.points[0], e.points[1], double(i) / curveSteps));
            break;
        case Kind::cubic:
            for (int i = 1; i <= curveSteps; ++i)
                out.push_back(cubicAt(last, e.points[0], e.points[1], e.points[2], double(i) / curveSteps));
            break;
        case Kind::close:
            // Repeats the first point so the closing edge exists as a segment, unless the outline
            // already ended there, which would add one of zero length.
            if (!out.empty() && out.back() != out.front()) out.push_back(out.front());
            break;
        }
        last = e.kind == Kind::close && !out.empty() ? out.front() : e.end();
    }
    return subpaths;
}

bool Path::contains(Point p, FillRule rule) const
{
    // Each curve is judged as 32 chords, so right beside a curved edge the answer follows the
    // polygon, not the true curve.
    return polygonsContain(flattened(containsCurveSteps), p, rule);
}

// Casts a ray from `p` towards larger x and counts the edges it crosses, with their direction for
// the winding number.
bool polygonsContain(const std::vector<std::vector<Point>>& polygons, Point p, FillRule rule)
{
    int winding = 0, crossings = 0;
    for (const std::vector<Point>& poly : polygons) {
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            // Every subpath is filled as if closed.
            Point a = poly[i], b = poly[(i + 1) % n];
            // Half-open on purpose: a vertex level with `p` belongs to one side only, so a ray
            // through it is not counted twice. Horizontal edges never pass, which also keeps the
            // division below from being by zero.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    // Inside two nested squares running the same way, winding and crossings are both 2: nonZero
    // says inside, evenOdd says outside.
    return rule == FillRule::nonZero ? winding != 0 : (crossings % 2) == 1;
}

Path Path::dashed(double phase, std::span<const double> lengths) const
{
    double total = 0;
    for (double l : lengths)
        total += std::max(l, 0.0);
    // An unusable pattern returns the path as it is, with its curves unflattened. A positive total
    // is also what lets the loops below end.
    if (lengths.empty() || !(total > 0) || !std::isfinite(total) || !std::isfinite(phase)) return *this;

    Path out;
    for (const std::vector<Point>& poly : flattened(12)) {
        // The dash pattern restarts at every subpath.
        size_t index = 0;
        double left = std::fmod(phase, total);
        // fmod keeps the sign of the phase, so a negative one is shifted into the pattern: with
        // lengths 4 and 2, phase -1 becomes 5.
        if (left < 0) left += total;
        // Finds the entry the phase falls in. With lengths 4 and 2 and phase 5, the 4 is used up
        // and 1 is left, so the path starts in the gap with 1 remaining.
        while (left >= lengths[index]) {
            left -= std::max(lengths[index], 0.0);
            index = (index + 1) % lengths.size();
        }
        double remaining = lengths[index] - left;
        bool on = index % 2 == 0;
        // Tells whether the last output subpath still ends at the current point, so a dash running
        // round a corner stays one piece.
        bool drawing = false;
        for (size_t i = 1; i < poly.size(); ++i) {
            Point a = poly[i - 1], b = poly[i];
            double segment = (b - a).length(), done = 0;
            // Ends each dash or gap that finishes inside this segment. With lengths 4 and 2 on a
            // segment of 10, the cuts fall at 4 and 6, and the last 4 is handled after the loop.
            // The body runs only for a positive segment, so dividing by its length is valid.
            while (segment - done > remaining) {
                done += remaining;
                Point q = lerp(a, b, done / segment);
                if (on) {
                    if (!drawing) out.moveTo(a);
                    out.lineTo(q);
                }
                // The entry is used up; the next dash needs its own move.
                drawing = false;
                a = q;
                index = (index + 1) % lengths.size();
                remaining = std::max(lengths[index], 0.0);
                on = index % 2 == 0;
                // From here the segment is measured from the cut, matching the moved `a`.
                segment -= done;
                done = 0;
            }
            // What this segment did not use carries over, so the pattern runs on across vertices.
            remaining -= segment - done;
            if (on) {
                if (!drawing) out.moveTo(a);
                out.lineTo(b);
                drawing = true;
            }
        }
    }
    return out;
}

} // namespace platform::geometry
