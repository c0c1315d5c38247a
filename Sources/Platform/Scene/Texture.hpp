#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/GpuTextureHandle.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::scene {

enum class FilteringMode { nearest, linear };

// An image for sprites and shaders: pixels shared with every sub-texture cut from it, plus the
// unit rectangle of those pixels it shows (y-up, (0, 0, 1, 1) for the whole image). Textures are
// handed out as shared pointers, so a cache returns the same texture by returning the same
// pointer; `id` is unique for the life of the process and `imageId` names the pixels, so a
// renderer uploads an image once for all its sub-textures. A texture made from a GPU image has no
// pixels here (`image` is empty): renderers draw the image its handle names, and nothing without a
// GPU.
class Texture {
public:
    static std::shared_ptr<Texture> fromBitmap(graphics::Bitmap bitmap,
                                               FilteringMode mode = FilteringMode::linear);
    // Reads a PNG or JPEG file; throws `graphics::ImageFileError` when it cannot.
    static std::shared_ptr<Texture> fromImageFile(const std::string& path,
                                                  FilteringMode mode = FilteringMode::linear);
    // The image resource at `relativePath` ("LauncherArt/arena-deck.jpg"); null when no resource
    // folder holds a readable one, as resources are optional and callers fall back.
    static std::shared_ptr<Texture> fromResource(std::string_view relativePath,
                                                 FilteringMode mode = FilteringMode::linear);
    // Shows the image `handle` names, at the handle's current size.
    static std::shared_ptr<Texture> fromGpuImage(std::shared_ptr<const GpuTextureHandle> handle,
                                                 FilteringMode mode = FilteringMode::linear);
    // The part of `source` inside `unitRect` (fractions of `source`'s own rectangle, y-up),
    // clamped to it.
    static std::shared_ptr<Texture> subTexture(const std::shared_ptr<const Texture>& source,
                                               geometry::Rect unitRect);

    std::uint64_t id() const { return id_; }
    std::uint64_t imageId() const { return imageId_; }
    const graphics::Bitmap& image() const { return *image_; }
    // The GPU image shown instead of pixels; null for a texture with pixels.
    const std::shared_ptr<const GpuTextureHandle>& gpuImage() const { return gpuImage_; }
    geometry::Rect textureRect() const { return rect_; }
    // Size in points (one pixel per point) of the part shown.
    geometry::Size size() const;

    FilteringMode filteringMode() const { return filtering_; }
    void setFilteringMode(FilteringMode mode) { filtering_ = mode; }

private:
    Texture(std::shared_ptr<const graphics::Bitmap> image, std::shared_ptr<const GpuTextureHandle> gpuImage,
            std::uint64_t imageId, geometry::Rect rect, FilteringMode mode);

    std::uint64_t id_;
    std::uint64_t imageId_;
    std::shared_ptr<const graphics::Bitmap> image_;
    std::shared_ptr<const GpuTextureHandle> gpuImage_;
    geometry::Rect rect_;
    FilteringMode filtering_;
};

} // namespace platform::scene
