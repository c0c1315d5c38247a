#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Rect.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

// The largest stretch of a transform, so a raster is never magnified.
inline double deviceScaleOf(const geometry::AffineTransform& t)
{
    return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

// Whether `local` under `m` misses a `width` × `height` pixel target (or is null).
inline bool offTarget(const geometry::AffineTransform& m, geometry::Rect local, int width, int height)
{
    if (local.isNull()) return true;
    geometry::Rect box = m.apply(local);
    return !(box.maxX() > 0 && box.maxY() > 0 && box.minX() < width && box.minY() < height);
}

} // namespace platform::render
