#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Gpu/Framebuffer.hpp"
#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace platform::gpu {

// A target's depth, for passes that draw in 3-D.
enum class TargetDepth {
    none,
    buffer,  // tested and written while drawing
    texture, // also sampled by later draws (a shadow map); not multisampled
};

// What a target holds besides its colour and the stencil every target has for crop masks.
struct TargetFormat {
    int samples = 1; // multisampling asked for; the driver may give more, or fewer when it has none
    TargetDepth depth = TargetDepth::none;
};

// An offscreen framebuffer of a pixel size and a backing scale (pixels per point). Its colour ends
// in a premultiplied RGBA8 texture that other draws may sample; a multisampled target draws into
// buffers of its own and is resolved into that texture.
class RenderTarget {
public:
    // Throws GpuError: badTargetSize for a size below 1 or above the context's limit, a scale that
    // is not positive and finite, a sample count outside 1…16 or a multisampled depth texture;
    // targetIncomplete when the driver refuses it.
    RenderTarget(int pixelWidth, int pixelHeight, double backingScale = 1, TargetFormat format = {});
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
    // The samples per pixel the driver gave: 1 without multisampling.
    int samples() const { return samples_; }
    TargetDepth depth() const { return depth_; }

    // Clears to transparent (and the depth to the far plane).
    void clear();
    // Resolves a multisampled target's drawing into its colour texture; nothing for others.
    void resolve() const;
    // The pixels, premultiplied, row 0 the bottom row; resolves first. Throws
    // GpuError(readBackFailed).
    graphics::Bitmap readBack() const;
    // The same into the caller's memory with rows `rowBytes` apart (a multiple of 4, at least 4 ×
    // width; `bytes` holds height rows). Throws GpuError(readBackFailed), also for a bad layout.
    graphics::BitmapView readBack(std::span<std::uint8_t> bytes, std::size_t rowBytes) const;

    // What a renderer draws into.
    Framebuffer framebuffer() const
    {
        return {drawFramebuffer_ ? drawFramebuffer_.name() : framebuffer_.name(), width_, height_, scale_};
    }
    // The colour texture's GL name, for draws that sample the target (after `resolve`).
    unsigned colorTexture() const { return color_.name(); }
    // The depth texture's GL name (0 unless the depth is a texture), its depth in red.
    unsigned depthTexture() const { return depthTexture_.name(); }

private:
    void release();

    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    int samples_ = 1;
    TargetDepth depth_ = TargetDepth::none;
    GpuObject framebuffer_; // the colour texture's
    GpuObject color_;
    GpuObject stencil_;
    GpuObject depthTexture_;
    // Multisampled targets only: what is drawn into.
    GpuObject drawFramebuffer_;
    GpuObject drawColor_;
};

} // namespace platform::gpu
