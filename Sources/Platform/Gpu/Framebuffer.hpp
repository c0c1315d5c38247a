#pragma once

#include "Platform/Geometry/Size.hpp"

namespace platform::gpu {

// Where a frame is drawn: a framebuffer of the shared context (an offscreen target's, or a
// window's while its surface draws a frame), its size in pixels and its pixels per point.
struct Framebuffer {
    unsigned name = 0;
    int pixelWidth = 0, pixelHeight = 0;
    double backingScale = 1;

    // The size in points: pixels divided by the backing scale.
    geometry::Size pointSize() const { return {pixelWidth / backingScale, pixelHeight / backingScale}; }
};

} // namespace platform::gpu
