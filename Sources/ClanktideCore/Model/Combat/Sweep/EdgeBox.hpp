#pragma once

#include "Platform/Geometry/Point.hpp"

#include <algorithm>
#include <span>

namespace clanktide::sweep {

// An axis-aligned box, for ruling out distances before measuring them.
struct EdgeBox {
    double minX, maxX, minY, maxY;

    // The box around a polygon with points.
    static EdgeBox around(std::span<const platform::geometry::Point> polygon)
    {
        EdgeBox box{polygon[0].x, polygon[0].x, polygon[0].y, polygon[0].y};
        for (platform::geometry::Point p : polygon) {
            box.minX = std::min(box.minX, p.x);
            box.maxX = std::max(box.maxX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxY = std::max(box.maxY, p.y);
        }
        return box;
    }

    // From the point to the box, squared; 0 inside.
    double squaredGap(platform::geometry::Point q) const
    {
        const double dx = std::max({minX - q.x, 0.0, q.x - maxX});
        const double dy = std::max({minY - q.y, 0.0, q.y - maxY});
        return dx * dx + dy * dy;
    }

    // From this box to another, squared; 0 when they overlap.
    double squaredGap(const EdgeBox& other) const
    {
        const double dx = std::max({minX - other.maxX, 0.0, other.minX - maxX});
        const double dy = std::max({minY - other.maxY, 0.0, other.minY - maxY});
        return dx * dx + dy * dy;
    }
};

} // namespace clanktide::sweep
