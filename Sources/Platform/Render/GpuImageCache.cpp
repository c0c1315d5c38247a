/*
 * Finds the GL texture behind a scene texture, by one of two routes. Textures that wrap a GPU
 * image are used in place if that image belongs to the current context generation; bitmaps are
 * uploaded by prepare into slots keyed by image id. textureOr only looks up what prepare has
 * placed, and sweep drops slots that have gone unused.
 */
#include "Private/GpuImageCache.hpp"

#include "Platform/Scene/Texture.hpp"
#include "Private/Gl.hpp"

namespace platform::render {

namespace {

// A GPU image's texture when it can be drawn in `generation`, else 0.
unsigned liveName(const scene::GpuTextureHandle& image, std::uint64_t generation)
{
    bool drawable = image.glName() != 0 && image.generation() == generation && image.pixelWidth() > 0 &&
                    image.pixelHeight() > 0;
    return drawable ? image.glName() : 0;
}

} // namespace

std::optional<GpuImageCache::Placement> GpuImageCache::prepare(const scene::Texture& texture,
                                                               std::uint64_t frame)
{
    // Returns nothing when there is nothing to draw: a GPU image that is dead or of zero size, or
    // an empty bitmap.
    if (const auto& image = texture.gpuImage()) {
        unsigned name = liveName(*image, generation_);
        if (!name) return std::nullopt;
        // The owner may share the image with textures of either filtering: set it as this one wants.
        GLint filter = texture.filteringMode() == scene::FilteringMode::linear ? GL_LINEAR : GL_NEAREST;
        auto& f = gl::functions();
        f.glActiveTexture(GL_TEXTURE0 + gpu::uploadTextureUnit);
        f.glBindTexture(GL_TEXTURE_2D, name);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        f.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        return Placement{name, {0, 0, 1, 1}};
    }
    if (texture.image().isEmpty()) return std::nullopt;
    bool linear = texture.filteringMode() == scene::FilteringMode::linear;
    auto& slot = slots_[texture.imageId()];
    // Pixels aren't compared, so changed ones are noticed only under a new image id. A change of
    // filtering alone also places the image again.
    if (!slot.uploaded || slot.linear != linear) {
        slot.placed.place(atlas_, texture.image(), linear, true);
        slot.linear = linear;
        slot.uploaded = true;
    }
    slot.lastFrame = frame;
    return Placement{slot.placed.texture(), slot.placed.unitRect()};
}

// Neither uploads nor refreshes lastFrame, so a bitmap that was never prepared yields the
// fallback.
unsigned GpuImageCache::textureOr(const scene::Texture& texture, unsigned fallback) const
{
    if (const auto& image = texture.gpuImage()) {
        unsigned name = liveName(*image, generation_);
        return name ? name : fallback;
    }
    auto found = slots_.find(texture.imageId());
    return found != slots_.end() ? found->second.placed.texture() : fallback;
}

void GpuImageCache::prepareWhite()
{
    if (!white_.isEmpty()) return;
    graphics::Bitmap one(1, 1);
    one.at(0, 0) = {255, 255, 255, 255};
    white_.upload(one, gpu::ImageFilter::nearest);
}

// With staleFrames at 120, a slot last used in frame 10 survives frame 130 and goes in frame 131.
// The subtraction is unsigned, so frame must not be behind a slot's lastFrame.
void GpuImageCache::sweep(std::uint64_t frame, std::uint64_t staleFrames)
{
    std::erase_if(slots_, [&](const auto& entry) { return frame - entry.second.lastFrame > staleFrames; });
}

void GpuImageCache::clear()
{
    // The white texture goes too, so prepareWhite has to run again before white is next needed.
    slots_.clear();
    white_.reset();
}

} // namespace platform::render
