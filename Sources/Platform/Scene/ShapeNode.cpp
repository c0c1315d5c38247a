/*
 * Caches a path's bounds when it is set and widens them for strokes.
 */
#include "Platform/Scene/ShapeNode.hpp"

#include <cmath>

namespace platform::scene {

void ShapeNode::setPath(geometry::Path path)
{
    path_ = std::move(path);
    pathBounds_ = path_.boundingBox();
    ++revision_;
}

geometry::Rect ShapeNode::contentBounds() const
{
    geometry::Rect box = pathBounds_;
    if (box.isNull() || !isStroked()) return box;
    // Line width 4 and glow 3 add 5 per side.
    double grow = lineWidth_ / 2 + std::max(glowWidth_, 0.0);
    return std::isfinite(grow) ? box.insetBy(-grow, -grow) : box;
}

} // namespace platform::scene
