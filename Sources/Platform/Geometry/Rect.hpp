#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Size.hpp"

#include <algorithm>
#include <limits>

namespace platform::geometry {

// An axis-aligned rectangle. Sizes may be negative; the min/max accessors read it standardised.
// The null rectangle (infinite origin) is the neutral element of `united`.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    static constexpr Rect null()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    // The smallest rectangle holding both points.
    static constexpr Rect spanning(Point a, Point b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) - std::min(a.x, b.x),
                std::max(a.y, b.y) - std::min(a.y, b.y)};
    }

    friend constexpr bool operator==(Rect, Rect) = default;

    constexpr bool isNull() const
    {
        return origin.x == std::numeric_limits<double>::infinity() ||
               origin.y == std::numeric_limits<double>::infinity();
    }
    constexpr bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    constexpr double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    constexpr double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
    constexpr double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    constexpr double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
    constexpr double midX() const { return origin.x + size.width * 0.5; }
    constexpr double midY() const { return origin.y + size.height * 0.5; }
    constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
    constexpr double height() const { return size.height < 0 ? -size.height : size.height; }
    constexpr Point center() const { return {midX(), midY()}; }

    constexpr Rect standardized() const { return {minX(), minY(), width(), height()}; }

    // Grows (negative `d` shrinks) each side by the given amounts; a rectangle that would turn
    // inside out becomes null.
    constexpr Rect insetBy(double dx, double dy) const
    {
        if (isNull()) return *this;
        Rect r = standardized();
        r.origin.x += dx;
        r.origin.y += dy;
        r.size.width -= 2 * dx;
        r.size.height -= 2 * dy;
        if (r.size.width < 0 || r.size.height < 0) return null();
        return r;
    }
    constexpr Rect offsetBy(double dx, double dy) const
    {
        if (isNull()) return *this;
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }

    constexpr Rect united(Rect o) const
    {
        if (isNull()) return o;
        if (o.isNull()) return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr Rect united(Point p) const { return united(Rect{p.x, p.y, 0, 0}); }

    // The overlap, or null when the rectangles do not meet.
    constexpr Rect intersection(Rect o) const
    {
        if (isNull() || o.isNull()) return null();
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        if (x1 < x0 || y1 < y0) return null();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool intersects(Rect o) const { return !intersection(o).isNull(); }

    // Half-open on the max sides, as hit tests of adjacent rectangles expect.
    constexpr bool contains(Point p) const
    {
        return !isNull() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
};

} // namespace platform::geometry
