/*
 * Packs small images into shared square GPU pages. Both sides of an image, with a border of one
 * pixel all round, are rounded up to size classes, and cells of the same class pair stand side by
 * side on shelves. allocate takes a released cell first, then room on the newest shelf, then a new
 * shelf or page; upload fills the cell, and unitRect gives the part to sample. A released cell
 * goes back to its own class pair, and pages stay until abandon drops everything.
 */
#include "Private/Atlas.hpp"

#include <algorithm>
#include <utility>

namespace platform::render {

namespace {

// Steps of about half again, so a cell wastes at most a third of its side.
constexpr int classes[] = {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};

} // namespace

// Picks the smallest class that holds the side, so 20 gives 24; above 256 the answer is 0.
int Atlas::classOf(int side)
{
    for (int c : classes)
        if (side <= c) return c;
    return 0;
}

// True while an image of a new size can stay in its cell. Sides of 15 to 22 need 17 to 24 with the
// border and share class 24; 14 or 23 would need another cell.
bool Atlas::fits(const AtlasCell& cell, int width, int height)
{
    return cell.page >= 0 && classOf(width + 2) == cell.classWidth && classOf(height + 2) == cell.classHeight;
}

bool Atlas::addShelf(Class c)
{
    for (size_t p = 0; p < pages_.size(); ++p) {
        if (pages_[p].usedHeight + c.second <= pageSize) {
            shelves_[c].push_back({int(p), pages_[p].usedHeight, 0});
            pages_[p].usedHeight += c.second;
            return true;
        }
    }
    if (int(pages_.size()) >= maxPages) return false;
    Page page;
    page.image.allocate(pageSize, pageSize, gpu::ImageFilter::linear);
    pages_.push_back(std::move(page));
    // The second try finds the page just added and puts the shelf there.
    return addShelf(c);
}

std::optional<AtlasCell> Atlas::allocate(int width, int height)
{
    if (width < 1 || height < 1 || width > maxImageSide || height > maxImageSide) return std::nullopt;
    Class c{classOf(width + 2), classOf(height + 2)};
    auto& spare = free_[c];
    if (!spare.empty()) {
        AtlasCell cell = spare.back();
        spare.pop_back();
        return cell;
    }
    auto& shelves = shelves_[c];
    if (shelves.empty() || shelves.back().nextX + c.first > pageSize)
        if (!addShelf(c)) return std::nullopt;
    Shelf& shelf = shelves_[c].back();
    AtlasCell cell{shelf.page, shelf.nextX, shelf.y, c.first, c.second, 0, 0};
    shelf.nextX += c.first;
    return cell;
}

void Atlas::release(const AtlasCell& cell)
{
    if (cell.page < 0 || cell.page >= int(pages_.size())) return;
    // A cell may be released once only, or two images would later be given the same place.
    free_[{cell.classWidth, cell.classHeight}].push_back(cell);
}

void Atlas::upload(AtlasCell& cell, const graphics::Bitmap& image, bool repeatEdges)
{
    int w = image.width(), h = image.height();
    cell.width = w;
    cell.height = h;
    int rw = w + 2, rh = h + 2;
    // Clearing the whole staging area also clears the border, so linear filtering at the edge does
    // not mix in a neighbouring cell.
    staging_.assign(size_t(rw) * rh, graphics::Pixel{});
    for (int y = 0; y < h; ++y)
        std::copy_n(&image.at(0, y), w, &staging_[size_t(y + 1) * rw + 1]);
    if (repeatEdges) {
        // The side columns are filled before the whole rows are copied, so the corners get their
        // pixels too.
        for (int y = 1; y <= h; ++y) {
            staging_[size_t(y) * rw] = staging_[size_t(y) * rw + 1];
            staging_[size_t(y) * rw + rw - 1] = staging_[size_t(y) * rw + rw - 2];
        }
        std::copy_n(&staging_[size_t(rw)], rw, &staging_[0]);
        std::copy_n(&staging_[size_t(h) * rw], rw, &staging_[size_t(h + 1) * rw]);
    }
    pages_[size_t(cell.page)].image.write(cell.x, cell.y, rw, rh, staging_.data());
}

geometry::Rect Atlas::unitRect(const AtlasCell& cell)
{
    double unit = 1.0 / pageSize;
    return {(cell.x + 1) * unit, (cell.y + 1) * unit, cell.width * unit, cell.height * unit};
}

void Atlas::abandon()
{
    pages_.clear();
    shelves_.clear();
    free_.clear();
}

} // namespace platform::render
