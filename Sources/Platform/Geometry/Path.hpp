#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace platform::geometry {

enum class FillRule { nonZero, evenOdd };

struct PathElement {
    enum class Kind { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    // move/line: points[0]; quad: control, end; cubic: control 1, control 2, end.
    std::array<Point, 3> points{};

    friend bool operator==(const PathElement&, const PathElement&) = default;
    int pointCount() const;
    Point end() const { return points[pointCount() - 1]; }
};

// A drawing path of move, line, quadratic, cubic and close elements.
// The shape builders fix where a shape starts and its direction, because everything that turns
// shapes into point lists depends on it: an ellipse is four cubic quarter arcs from (maxX, midY),
// counter-clockwise; a rounded rectangle starts at (minX + r, minY) and runs counter-clockwise with
// one cubic quarter arc per corner; a rectangle runs counter-clockwise from its min corner.
class Path {
public:
    Path() = default;

    static Path rect(Rect r);
    static Path roundedRect(Rect r, double cornerWidth, double cornerHeight);
    static Path roundedRect(Rect r, double radius) { return roundedRect(r, radius, radius); }
    static Path ellipse(Rect r);
    static Path circle(Point center, double radius);
    // A closed polygon through the points (nothing for an empty list).
    static Path polygon(std::span<const Point> points);

    void moveTo(Point p);
    // Without a current point, line and curve elements start a subpath at their first point.
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void cubicTo(Point control1, Point control2, Point end);
    void close();

    void addRect(Rect r);
    void addRoundedRect(Rect r, double cornerWidth, double cornerHeight);
    void addEllipse(Rect r);
    // A circular arc from `startAngle` to `endAngle`, counter-clockwise unless `clockwise`, in
    // cubic segments of at most a quarter turn. A current point is joined to the arc's start by a
    // line; otherwise the arc starts a subpath.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = false);
    // Line segments through the points, starting a new subpath.
    void addLines(std::span<const Point> points);
    void addPath(const Path& other, const AffineTransform& t = AffineTransform::identity());

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<PathElement>& elements() const { return elements_; }
    std::optional<Point> currentPoint() const;

    // The smallest rectangle holding the path's curves (control points outside them excluded);
    // null for a path without points.
    Rect boundingBox() const;
    Path transformed(const AffineTransform& t) const;

    // Each subpath as a point list; curves are sampled in `curveSteps` steps.
    std::vector<std::vector<Point>> flattened(int curveSteps = 12) const;
    bool contains(Point p, FillRule rule = FillRule::nonZero) const;
    // Line segments covering the path's dashes; `lengths` alternate on, off.
    Path dashed(double phase, std::span<const double> lengths) const;

    friend bool operator==(const Path&, const Path&) = default;

    // Curve steps of `contains`, for callers that flatten a path once and test many points.
    static constexpr int containsCurveSteps = 32;

private:
    void ensureStart(Point p);

    std::vector<PathElement> elements_;
    Point subpathStart_{};
    std::optional<Point> current_;
};

// Whether `p` lies inside point lists as `flattened` gives them (each filled as if closed);
// `Path::contains` on the lists of `flattened(Path::containsCurveSteps)`, without flattening.
bool polygonsContain(const std::vector<std::vector<Point>>& polygons, Point p,
                     FillRule rule = FillRule::nonZero);

} // namespace platform::geometry
