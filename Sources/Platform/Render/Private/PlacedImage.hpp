#pragma once

#include "Atlas.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Gpu/GpuImage.hpp"

namespace platform::render {

// An image on the GPU: in an atlas cell when it is small and linear-filtered, so it batches
// with its neighbours; otherwise in a texture of its own.
struct PlacedImage {
    Atlas* atlas = nullptr;
    AtlasCell cell;
    gpu::GpuImage own;

    PlacedImage() = default;
    PlacedImage(const PlacedImage&) = delete;
    PlacedImage& operator=(const PlacedImage&) = delete;
    ~PlacedImage()
    {
        if (atlas) atlas->release(cell);
    }

    // Uploads the image. `repeatEdges` for images sampled up to their border; rasters carry a
    // transparent margin.
    void place(Atlas& pages, const graphics::Bitmap& image, bool linear, bool repeatEdges);
    unsigned texture() const { return atlas ? atlas->pageTexture(cell.page) : own.name(); }
    geometry::Rect unitRect() const { return atlas ? Atlas::unitRect(cell) : geometry::Rect{0, 0, 1, 1}; }
};

} // namespace platform::render
