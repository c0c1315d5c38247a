#pragma once

#include "Platform/Geometry/Path.hpp"

#include <span>

namespace platform::graphics {

// The area covered by any of `paths` (each filled by the non-zero rule) as one path of closed
// polygons: outer outlines counter-clockwise, holes clockwise, so it fills the same under either
// rule and a stroke of it draws no edge inside the area. Curves are flattened in the project's 12
// steps per element. Empty input or input without area gives an empty path.
geometry::Path unionOf(std::span<const geometry::Path> paths);

} // namespace platform::graphics
