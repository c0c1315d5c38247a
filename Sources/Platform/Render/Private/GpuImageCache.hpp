#pragma once

#include "PlacedImage.hpp"
#include "Platform/Scene/Forward.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace platform::render {

// The scene's textures on the GPU, by image: uploaded the first frame one is drawn and again when
// its filtering changes, let go when it has not been drawn for a while. A texture of a GPU image
// is bound as its handle names it, without a copy. Also holds the opaque white image that
// untextured draws sample.
class GpuImageCache {
public:
    struct Slot {
        PlacedImage placed;
        bool linear = true;
        bool uploaded = false;
        std::uint64_t lastFrame = 0;
    };
    // Where a texture's whole image lies: a GL texture and the unit rectangle of it (y-up).
    struct Placement {
        unsigned texture = 0;
        geometry::Rect unitRect{0, 0, 1, 1};
    };

    explicit GpuImageCache(Atlas& atlas) : atlas_(atlas) {}

    // The context generation the frame draws in: GPU images of another died with theirs.
    void setGeneration(std::uint64_t generation) { generation_ = generation; }

    // The texture's image on the GPU, uploaded when needed; none for a texture without pixels or
    // whose GPU image is missing or of a lost context.
    std::optional<Placement> prepare(const scene::Texture& texture, std::uint64_t frame);
    // The GL texture of an image prepared earlier, or `fallback`.
    unsigned textureOr(const scene::Texture& texture, unsigned fallback) const;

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
    std::uint64_t generation_ = 0;
    gpu::GpuImage white_;
};

} // namespace platform::render
