/*
 * Builds textures from bitmaps, image files, resources, GPU handles and other textures. A resource
 * is read through the file route, which ends in the bitmap route. Pixels sit behind a shared
 * pointer to const, so a sub-texture shares them and differs from its source in rectangle and id.
 * Sizes follow from the unit rectangle and the pixel dimensions of whichever image backs the
 * texture.
 */
#include "Platform/Scene/Texture.hpp"

#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <algorithm>
#include <atomic>
#include <optional>

namespace platform::scene {
namespace {

// Texture ids and image ids draw on this one counter, so a new texture takes two numbers and a
// sub-texture one. The first value is 1.
std::uint64_t nextId()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

Texture::Texture(std::shared_ptr<const graphics::Bitmap> image,
                 std::shared_ptr<const GpuTextureHandle> gpuImage, std::uint64_t imageId, geometry::Rect rect,
                 FilteringMode mode)
    : id_(nextId()), imageId_(imageId), image_(std::move(image)), gpuImage_(std::move(gpuImage)), rect_(rect),
      filtering_(mode)
{
}

std::shared_ptr<Texture> Texture::fromBitmap(graphics::Bitmap bitmap, FilteringMode mode)
{
    auto image = std::make_shared<const graphics::Bitmap>(std::move(bitmap));
    return std::shared_ptr<Texture>(new Texture(std::move(image), nullptr, nextId(), {0, 0, 1, 1}, mode));
}

std::shared_ptr<Texture> Texture::fromGpuImage(std::shared_ptr<const GpuTextureHandle> handle,
                                               FilteringMode mode)
{
    if (!handle) return nullptr;
    // One shared empty bitmap backs GPU textures, so `image()` can dereference its pointer without
    // a null check.
    static const auto none = std::make_shared<const graphics::Bitmap>();
    return std::shared_ptr<Texture>(new Texture(none, std::move(handle), nextId(), {0, 0, 1, 1}, mode));
}

std::shared_ptr<Texture> Texture::fromImageFile(const std::string& path, FilteringMode mode)
{
    return fromBitmap(graphics::readImage(path), mode);
}

std::shared_ptr<Texture> Texture::fromResource(std::string_view relativePath, FilteringMode mode)
{
    std::optional<std::filesystem::path> file = storage::findResource(relativePath);
    if (!file) return nullptr;
    try {
        return fromImageFile(file->string(), mode);
    } catch (const graphics::ImageFileError&) {
        return nullptr;
    }
}

std::shared_ptr<Texture> Texture::subTexture(const std::shared_ptr<const Texture>& source,
                                             geometry::Rect unitRect)
{
    if (!source) return nullptr;
    geometry::Rect r = unitRect.isNull() ? geometry::Rect{0, 0, 0, 0} : unitRect.standardized();
    double x0 = std::clamp(r.minX(), 0.0, 1.0), x1 = std::clamp(r.maxX(), 0.0, 1.0);
    double y0 = std::clamp(r.minY(), 0.0, 1.0), y1 = std::clamp(r.maxY(), 0.0, 1.0);
    // NaN passes through `std::clamp`, and comparisons with it are false; the negated test catches
    // that and collapses the axis to zero width.
    if (!(x1 >= x0)) x0 = x1 = 0; // NaN input
    if (!(y1 >= y0)) y0 = y1 = 0;
    const geometry::Rect& s = source->rect_;
    // Nested cuts compose: taking x 0.5, width 0.5 of a source that itself shows x 0.5, width 0.5
    // gives x 0.75, width 0.25 of the whole image.
    geometry::Rect inSource{s.origin.x + x0 * s.size.width, s.origin.y + y0 * s.size.height,
                            (x1 - x0) * s.size.width, (y1 - y0) * s.size.height};
    return std::shared_ptr<Texture>(
        new Texture(source->image_, source->gpuImage_, source->imageId_, inSource, source->filtering_));
}

geometry::Size Texture::size() const
{
    if (gpuImage_)
        return {rect_.size.width * gpuImage_->pixelWidth(), rect_.size.height * gpuImage_->pixelHeight()};
    return {rect_.size.width * image_->width(), rect_.size.height * image_->height()};
}

} // namespace platform::scene
