#pragma once

#include "PlacedImage.hpp"
#include "Platform/Scene/Forward.hpp"

#include <cstdint>
#include <unordered_map>

namespace platform::render {

// The scene's textures on the GPU, by image: uploaded the first frame one is drawn and again when
// its filtering changes, let go when it has not been drawn for a while. Also holds the opaque
// white image that untextured draws sample.
class GpuImageCache {
public:
    struct Slot {
        PlacedImage placed;
        bool linear = true;
        bool uploaded = false;
        std::uint64_t lastFrame = 0;
    };

    explicit GpuImageCache(Atlas& atlas) : atlas_(atlas) {}

    // The texture's image on the GPU, uploaded when needed; null for a texture without pixels.
    const Slot* prepare(const scene::Texture& texture, std::uint64_t frame);
    // The GL texture of an image prepared earlier, or the white image.
    unsigned textureOr(std::uint64_t imageId, unsigned fallback) const
    {
        auto found = slots_.find(imageId);
        return found != slots_.end() ? found->second.placed.texture() : fallback;
    }

    // Uploads the white image when there is none.
    void prepareWhite();
    unsigned white() const { return white_.name(); }

    // Lets go of images not drawn in the last `staleFrames` frames.
    void sweep(std::uint64_t frame, std::uint64_t staleFrames);
    // Forgets everything (the context that held it is gone).
    void clear();

private:
    Atlas& atlas_;
    std::unordered_map<std::uint64_t, Slot> slots_;
    gpu::GpuImage white_;
};

} // namespace platform::render
