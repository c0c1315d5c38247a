/*
 * Position arithmetic that keeps points and displacements apart: a Vector moves a Point, the
 * difference of two Points is a Vector, and adding two Points does not compile.
 */
#pragma once

#include "Platform/Geometry/Vector.hpp"

namespace platform::geometry {

// A position in a y-up frame.
struct Point {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(Point, Point) = default;
    constexpr Point operator+(Vector v) const { return {x + v.dx, y + v.dy}; }
    constexpr Point operator-(Vector v) const { return {x - v.dx, y - v.dy}; }
    constexpr Vector operator-(Point p) const { return {x - p.x, y - p.y}; }
    constexpr Point& operator+=(Vector v)
    {
        x += v.dx;
        y += v.dy;
        return *this;
    }
};

} // namespace platform::geometry
