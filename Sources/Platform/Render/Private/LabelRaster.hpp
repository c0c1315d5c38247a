#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Forward.hpp"

namespace platform::render {

// A label's text in white (coverage in alpha) at one device scale.
struct LabelRaster {
    graphics::Bitmap image;
    geometry::Rect bounds; // the label coordinates the bitmap spans
};

// Empty for a label without text or with a size that cannot be drawn.
LabelRaster rasteriseLabel(const scene::LabelNode& label, double scale);

} // namespace platform::render
