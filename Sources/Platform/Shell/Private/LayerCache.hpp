#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Shell/View.hpp"

#include <cstdint>
#include <optional>

namespace platform::shell {

// What a window keeps of one view's layer between frames.
struct View::LayerCache {
    graphics::Bitmap bitmap;                              // the visible part of the layer at its device scale
    geometry::Rect visible = geometry::Rect::null();      // that part, in bounds coordinates
    double scaleX = 0, scaleY = 0;                        // pixels per bounds unit it was drawn at
    geometry::Rect uploadPixels = geometry::Rect::null(); // pixels changed since the last upload
    std::uint64_t generation = 0;         // grows with every redraw, for textures kept elsewhere
    std::uint64_t recordedGeneration = 0; // the generation the last record carried
    std::optional<bool> drawsNothing;     // the base `draw` ran: the view only has layer properties
    graphics::Bitmap shadow;              // the blurred shadow, drawn below the layer
    geometry::Rect shadowPixels = geometry::Rect::null(); // its device rectangle relative to the layer's
    bool shadowDirty = true;
    std::uint64_t shadowGeneration = 0;
};

} // namespace platform::shell
