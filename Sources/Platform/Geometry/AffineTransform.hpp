#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <cmath>

namespace platform::geometry {

// A 2-D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// `concatenating(t)` applies this transform first, then `t`. The builder methods
// (`translatedBy`, `rotatedBy`, `scaledBy`) apply the new step before this transform, so
// `identity().translatedBy(o).rotatedBy(h)` maps p to o + rotate(h, p).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend constexpr bool operator==(AffineTransform, AffineTransform) = default;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double angle)
    {
        double s = std::sin(angle), k = std::cos(angle);
        return {k, s, -s, k, 0, 0};
    }

    constexpr bool isIdentity() const { return *this == identity(); }

    constexpr AffineTransform concatenating(AffineTransform t) const
    {
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    constexpr AffineTransform translatedBy(double x, double y) const
    {
        return translation(x, y).concatenating(*this);
    }
    constexpr AffineTransform scaledBy(double sx, double sy) const
    {
        return scale(sx, sy).concatenating(*this);
    }
    AffineTransform rotatedBy(double angle) const { return rotation(angle).concatenating(*this); }

    // The identity when the transform is singular.
    constexpr AffineTransform inverted() const
    {
        double det = a * d - b * c;
        if (det == 0 || !(det == det)) return identity();
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vector apply(Vector v) const { return {a * v.dx + c * v.dy, b * v.dx + d * v.dy}; }
    constexpr Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed corners.
    constexpr Rect apply(Rect r) const
    {
        if (r.isNull()) return r;
        Rect out = Rect::null();
        out = out.united(apply(Point{r.minX(), r.minY()}));
        out = out.united(apply(Point{r.maxX(), r.minY()}));
        out = out.united(apply(Point{r.maxX(), r.maxY()}));
        return out.united(apply(Point{r.minX(), r.maxY()}));
    }
};

} // namespace platform::geometry
