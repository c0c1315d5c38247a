#pragma once

#include "Platform/Gpu/GpuObject.hpp"
#include "Platform/Graphics/Bitmap.hpp"

namespace platform::gpu {

enum class ImageFilter { linear, nearest };

// Uploads bind here, so they never disturb the units a pending draw samples.
inline constexpr int uploadTextureUnit = 15;

// A premultiplied RGBA8 texture of the shared context, row 0 at the bottom (as bitmaps are), with
// clamped edges. Uploads need the context current.
class GpuImage {
public:
    GpuImage() = default;

    // Storage of a size with undefined pixels, for images filled piece by piece.
    void allocate(int width, int height, ImageFilter filter);
    // The whole bitmap; reuses the storage when the size is unchanged.
    void upload(const graphics::Bitmap& bitmap, ImageFilter filter);
    // `width` × `height` pixels (rows bottom first) at (x, y) of the allocated storage.
    void write(int x, int y, int width, int height, const graphics::Pixel* pixels);

    // The GL texture name, 0 before the first upload.
    unsigned name() const { return texture_.name(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return !texture_; }
    // Forgets the texture (deleted when its context lives).
    void reset();

private:
    void bind();

    GpuObject texture_;
    int width_ = 0, height_ = 0;
};

} // namespace platform::gpu
