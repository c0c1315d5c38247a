#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

// Maps a view size to the logical arena world. The arena is designed for a 1280 × 800 point view;
// one uniform scale makes the whole reference arena fit any view, and the world grows along the
// roomier direction. Logical (x, y) is drawn at view (s·x, s·y): same origin, no rotation.
namespace clanktide::ArenaProjection {

using platform::geometry::Rect;
using platform::geometry::Size;

constexpr Size referenceViewSize{1280, 800};
// Keeps a vanishing view from dividing by zero.
constexpr double minimumScale = 0.05;

double interfaceScale(Size view);
inline double scale(Size view) { return interfaceScale(view); }
Size worldSize(Size view);
// The world's rectangle, always at the origin.
Rect outerBounds(Size view);

} // namespace clanktide::ArenaProjection
