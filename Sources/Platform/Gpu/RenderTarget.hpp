#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Gpu/Framebuffer.hpp"
#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <utility>

namespace platform::gpu {

// An offscreen framebuffer of a pixel size and a backing scale (pixels per point), with a
// stencil buffer for crop masks. Its colour is a premultiplied RGBA8 texture that other draws
// may sample.
class RenderTarget {
public:
    // Throws GpuError: badTargetSize for a size below 1 or above the context's limit or a scale
    // that is not positive and finite; targetIncomplete when the driver refuses it.
    RenderTarget(int pixelWidth, int pixelHeight, double backingScale = 1);
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }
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
    // The pixels, premultiplied, row 0 the bottom row. Throws GpuError(readBackFailed).
    graphics::Bitmap readBack() const;

    // What a renderer draws into.
    Framebuffer framebuffer() const { return {framebuffer_.name(), width_, height_, scale_}; }
    // The colour texture's GL name, for draws that sample the target.
    unsigned colorTexture() const { return color_.name(); }

private:
    void release();

    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    GpuObject framebuffer_;
    GpuObject color_;
    GpuObject stencil_;
};

} // namespace platform::gpu
