#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Forward.hpp"

namespace platform::render {

// A shape's coverage at one device scale: red is the fill's coverage, green the stroke's, blue
// the glow's, so colours and fill shaders apply at draw time and recolouring never rasterises.
struct ShapeRaster {
    graphics::Bitmap coverage;
    geometry::Rect bounds; // the shape coordinates the bitmap spans
};

// Device scales are rounded up to quarter steps of a doubling, so a shape that is scaled
// smoothly is rasterised again only every ~19 % of growth, never blurrier than needed.
double bucketedScale(double deviceScale);

// Rasterises the shape's fill and stroke with the 2-D canvas at `scale` pixels per unit. An empty
// result (no pixels) for a shape that draws nothing or cannot be drawn (non-finite values).
ShapeRaster rasteriseShape(const scene::ShapeNode& shape, double scale);

// The largest bitmap side a shape or label is rasterised at; bigger ones use a lower scale.
inline constexpr int maxRasterSide = 4096;

} // namespace platform::render
