#include "Private/GpuImageCache.hpp"

#include "Platform/Scene/Texture.hpp"

namespace platform::render {

const GpuImageCache::Slot* GpuImageCache::prepare(const scene::Texture& texture, std::uint64_t frame)
{
    if (texture.image().isEmpty()) return nullptr;
    bool linear = texture.filteringMode() == scene::FilteringMode::linear;
    auto& slot = slots_[texture.imageId()];
    if (!slot.uploaded || slot.linear != linear) {
        slot.placed.place(atlas_, texture.image(), linear, true);
        slot.linear = linear;
        slot.uploaded = true;
    }
    slot.lastFrame = frame;
    return &slot;
}

void GpuImageCache::prepareWhite()
{
    if (!white_.isEmpty()) return;
    graphics::Bitmap one(1, 1);
    one.at(0, 0) = {255, 255, 255, 255};
    white_.upload(one, gpu::ImageFilter::nearest);
}

void GpuImageCache::sweep(std::uint64_t frame, std::uint64_t staleFrames)
{
    std::erase_if(slots_, [&](const auto& entry) { return frame - entry.second.lastFrame > staleFrames; });
}

void GpuImageCache::clear()
{
    slots_.clear();
    white_.reset();
}

} // namespace platform::render
