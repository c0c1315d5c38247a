#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <cstdint>

namespace platform::render {

// An offscreen framebuffer of a pixel size and a backing scale (pixels per point), with a
// stencil buffer for crop masks. Its colour is premultiplied RGBA8.
class RenderTarget {
public:
    // Throws RenderError: badTargetSize for a size below 1 or above the context's limit or a scale
    // that is not positive and finite; targetIncomplete when the driver refuses it.
    RenderTarget(int pixelWidth, int pixelHeight, double backingScale = 1);
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double backingScale() const { return scale_; }
    // The size in points: pixels divided by the backing scale.
    geometry::Size pointSize() const { return {width_ / scale_, height_ / scale_}; }

    // Clears to transparent.
    void clear();
    // The pixels, premultiplied, row 0 the bottom row. Throws RenderError(readBackFailed).
    graphics::Bitmap readBack() const;

    // GL names, for the renderer.
    unsigned framebuffer() const { return framebuffer_; }
    unsigned colorTexture() const { return color_; }

private:
    void release();

    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    unsigned framebuffer_ = 0;
    unsigned color_ = 0;
    unsigned depthStencil_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace platform::render
