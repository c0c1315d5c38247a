#pragma once

#include <cstdint>

namespace platform::scene {

// An image a renderer keeps on the GPU, shown by textures that have no pixels of their own: its
// pixel size, the GL texture holding it (row 0 at the bottom, premultiplied, sRGB-encoded) and the
// context generation that texture belongs to. Its owner writes it; the 2-D renderer reads it at
// every draw, so an image remade or resized in place shows without a new texture. An image of an
// older generation died with its context and draws nothing until its owner renders it again.
// Main thread only, like the GPU work that fills it.
class GpuTextureHandle {
public:
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // The GL texture; 0 while there is no image.
    unsigned glName() const { return name_; }
    std::uint64_t generation() const { return generation_; }
    // Bumped by the owner whenever the pixels change, so drawings kept from them are redrawn.
    std::uint64_t contentVersion() const { return version_; }

    // The owner's: the image now lives in `glName`, made in the context of `generation`.
    void attach(int pixelWidth, int pixelHeight, unsigned glName, std::uint64_t generation)
    {
        width_ = pixelWidth, height_ = pixelHeight, name_ = glName, generation_ = generation;
        ++version_;
    }
    void markChanged() { ++version_; }
    // The image is gone (its owner let it go): nothing draws from a name GL may hand out again.
    void release()
    {
        name_ = 0;
        ++version_;
    }

private:
    int width_ = 0, height_ = 0;
    unsigned name_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t version_ = 0;
};

} // namespace platform::scene
