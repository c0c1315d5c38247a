#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"

#include <cstdint>
#include <memory>

namespace platform::gpu {
struct Framebuffer;
}

namespace platform::render {

// One bitmap layer to composite: its pixels are kept on the GPU under `key` and sent again only
// when `generation` changes, and then only `changedPixels` — the change since `previousGeneration`
// — when the kept texture holds that generation; else (a new or resized bitmap, or a generation the
// compositor never saw) the whole bitmap. Rectangles are in framebuffer pixels, y up.
struct CompositeLayer {
    std::uint64_t key = 0;
    const graphics::Bitmap* pixels = nullptr;
    std::uint64_t generation = 0;
    std::uint64_t previousGeneration = 0;
    geometry::Rect changedPixels = geometry::Rect::null(); // in the bitmap; null: nothing changed
    geometry::Rect deviceRect;                             // where the bitmap lands
    geometry::Rect clip;                                   // what of it may show
    double alpha = 1;
};

struct CompositeStats {
    int layers = 0;
    long pixelsUploaded = 0;
};

// Blends bitmap layers back to front into a framebuffer as textured quads, premultiplied, each
// clipped by a scissor. Main thread; the shared context must be current on the framebuffer.
class LayerCompositor {
public:
    LayerCompositor();
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // Starts a frame: the framebuffer cleared to `clear` (premultiplied as it is stored).
    void begin(const gpu::Framebuffer& target, graphics::Color clear);
    void draw(const CompositeLayer& layer);
    // A solid colour blended over the rectangle, within the clip.
    void fill(geometry::Rect deviceRect, geometry::Rect clip, graphics::Color color, double alpha = 1);
    // Ends the frame; textures of layers not drawn for a while are let go.
    void end();
    const CompositeStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CompositeStats stats_;
};

} // namespace platform::render
