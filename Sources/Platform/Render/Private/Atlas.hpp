#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Gpu/GpuImage.hpp"
#include "Platform/Graphics/Bitmap.hpp"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform::render {

// A place in an atlas page: the cell (its class's size) and the image inside it, which sits one
// pixel in from the cell's corner so a ring of edge pixels can surround it.
struct AtlasCell {
    int page = -1;
    int x = 0, y = 0; // the cell's corner, pixels
    int classWidth = 0, classHeight = 0;
    int width = 0, height = 0; // the image
};

// Small images packed into a few large linear-filtered textures, so quads of different shapes,
// labels and sprites draw in one call. Cells come in size classes on shelves; a released cell is
// reused by the next image of its class, so images that change every frame do not fill pages.
class Atlas {
public:
    static constexpr int pageSize = 2048;
    static constexpr int maxPages = 6;
    // The largest image side (ring excluded) that goes into a page.
    static constexpr int maxImageSide = 254;

    Atlas() = default;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // A cell for a `width` × `height` image; none when it is too large or the pages are full.
    std::optional<AtlasCell> allocate(int width, int height);
    void release(const AtlasCell& cell);
    // Whether an image of this size can take the cell's place without a new cell.
    static bool fits(const AtlasCell& cell, int width, int height);

    // Puts the image into the cell (which takes its size) with a one-pixel ring: the edge pixels
    // repeated, or transparent.
    void upload(AtlasCell& cell, const graphics::Bitmap& image, bool repeatEdges);

    unsigned pageTexture(int page) const { return pages_[size_t(page)].image.name(); }
    // The image's part of its page, in texture coordinates (y up).
    static geometry::Rect unitRect(const AtlasCell& cell);

    // Forgets every page and cell (the context that held them is gone).
    void abandon();

private:
    struct Page {
        gpu::GpuImage image;
        int usedHeight = 0;
    };
    struct Shelf {
        int page, y, nextX;
    };
    using Class = std::pair<int, int>;

    static int classOf(int side);
    bool addShelf(Class c);

    std::vector<Page> pages_;
    std::map<Class, std::vector<Shelf>> shelves_;
    std::map<Class, std::vector<AtlasCell>> free_;
    std::vector<graphics::Pixel> staging_;
};

} // namespace platform::render
