/*
 * Uploads an image into the atlas cell already held while it fits, else into a new cell or its own
 * texture.
 */
#include "Private/PlacedImage.hpp"

namespace platform::render {

void PlacedImage::place(Atlas& pages, const graphics::Bitmap& image, bool linear, bool repeatEdges)
{
    int w = image.width(), h = image.height();
    bool small = linear && w <= Atlas::maxImageSide && h <= Atlas::maxImageSide;
    if (atlas && !(small && Atlas::fits(cell, w, h))) {
        atlas->release(cell);
        // Null lets a new cell be allocated below and keeps the destructor from releasing this one
        // twice.
        atlas = nullptr;
    }
    if (small && !atlas) {
        if (auto made = pages.allocate(w, h)) {
            cell = *made;
            atlas = &pages;
        }
    }
    // Full pages leave this null, so even a small image goes to its own texture.
    if (atlas)
        atlas->upload(cell, image, repeatEdges);
    else
        own.upload(image, linear ? gpu::ImageFilter::linear : gpu::ImageFilter::nearest);
}

} // namespace platform::render
