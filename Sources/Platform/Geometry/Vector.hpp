#pragma once

#include <cmath>

namespace platform::geometry {

// A displacement (dx, dy) in a y-up frame.
struct Vector {
    double dx = 0;
    double dy = 0;

    friend constexpr bool operator==(Vector, Vector) = default;
    constexpr Vector operator+(Vector o) const { return {dx + o.dx, dy + o.dy}; }
    constexpr Vector operator-(Vector o) const { return {dx - o.dx, dy - o.dy}; }
    constexpr Vector operator-() const { return {-dx, -dy}; }
    constexpr Vector operator*(double s) const { return {dx * s, dy * s}; }
    constexpr Vector operator/(double s) const { return {dx / s, dy / s}; }
    constexpr Vector& operator+=(Vector o)
    {
        dx += o.dx;
        dy += o.dy;
        return *this;
    }

    constexpr double dot(Vector o) const { return dx * o.dx + dy * o.dy; }
    // z of the 3-D cross product: positive when `o` lies counter-clockwise of this vector.
    constexpr double cross(Vector o) const { return dx * o.dy - dy * o.dx; }
    double length() const { return std::hypot(dx, dy); }
};

} // namespace platform::geometry
