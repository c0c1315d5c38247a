/*
 * Declares the geometry types for headers needing only references or pointers.
 */
#pragma once

namespace platform::geometry {

struct Point;
struct Vector;
struct Size;
struct Rect;
struct AffineTransform;
class Path;

} // namespace platform::geometry
