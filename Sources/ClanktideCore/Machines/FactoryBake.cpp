/*
 * Cuts a cell out of an atlas, paints it into a part outline, and divides the result into slices
 * that are cached by key. A request enters at slices, which on a miss runs bake; bakeImage then
 * sizes the bitmap and draws the cropped cell through the outline, and sliceRects says where to
 * divide it. Atlases load on first request, and a failed load travels on as a null pointer that
 * ends in a blank bitmap. Pixel rows count from the top, while the rectangles handed on are y-up.
 */
#include "ClanktideCore/Machines/FactoryBake.hpp"

#include "ClanktideCore/Log/SystemLog.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <array>
#include <cmath>

namespace clanktide::FactoryArmor {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::Texture;

namespace {

constexpr double cellInset = 3;
constexpr std::string_view atlasFolder = "LauncherArt";

// A ceiling that ignores rounding dust, so 100 × 3.8 gives 380 and not 381.
int ceilPixels(double v) { return int(std::ceil(v - 1e-9)); }

} // namespace

// A machine's index is its cell number, so reordering the machines changes which armour each one
// wears.
int baseTile(BotKind kind)
{
    // One armour cell per machine, in machine order.
    static const std::array<int, BotKind::count> tiles = [] {
        std::array<int, BotKind::count> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = int(i);
        return t;
    }();
    return tiles[kind.index()];
}

bool usableAtlas(int atlasWidth, int atlasHeight)
{
    // Every cell keeps something inside its inset, the bar's middle half included.
    return atlasWidth / double(gridSize) > 2 * cellInset && atlasHeight / double(gridSize) > 4 * cellInset;
}

// Empty for a cell outside the grid or an atlas too small. In a 400 × 400 atlas, cell 6 (column 2,
// row 1) gives {203, 203, 94, 94}; cell 2 with the bar inset keeps only its middle, {203, 328, 94,
// 44}.
Rect cellCrop(int atlasWidth, int atlasHeight, int cell, bool barInset)
{
    if (cell < 0 || cell >= gridSize * gridSize || atlasWidth <= 0 || atlasHeight <= 0) return Rect::null();
    const double cw = atlasWidth / double(gridSize), ch = atlasHeight / double(gridSize);
    double x = (cell % gridSize) * cw + cellInset, top = (cell / gridSize) * ch + cellInset;
    double w = cw - 2 * cellInset, h = ch - 2 * cellInset;
    if (barInset) top += ch / 4, h -= ch / 2;
    if (!(w > 0) || !(h > 0)) return Rect::null();
    // Outward to whole pixels, then turned y-up: image row 0 is the bitmap's top row.
    const double x0 = std::floor(x), x1 = std::ceil(x + w);
    const double y0 = std::floor(top), y1 = std::ceil(top + h);
    return {x0, atlasHeight - y1, x1 - x0, y1 - y0};
}

std::optional<Size> bakeSize(Rect box)
{
    if (box.isNull() || box.isEmpty()) return std::nullopt;
    const double w = box.width(), h = box.height();
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(box.minX()) || !std::isfinite(box.minY()))
        return std::nullopt;
    // One scale for both sides keeps the proportions, until the floor of 2 pixels applies: 100 ×
    // 50 gives 380 × 190, but 100 × 0.1 gives 380 × 2. The floor leaves sliceRects room for two
    // strips each way.
    const double s = bakeLength / std::max(w, h);
    return Size{double(std::max(2, ceilPixels(w * s))), double(std::max(2, ceilPixels(h * s)))};
}

// The centre must come first, since panel numbers the strips by their position in this list: top
// left, bottom left, top right, bottom right. At 380 × 190 the strips are 68 × 95 and the centre
// is 244 wide. With an odd height the lower strips take the extra row.
std::vector<SliceRect> sliceRects(int w, int h, bool split)
{
    auto piece = [w, h](int x, int y, int sw, int sh, bool detachable) {
        return SliceRect{
            x,         y, sw, sh, Rect{double(x) / w, 1 - double(y + sh) / h, double(sw) / w, double(sh) / h},
            detachable};
    };
    std::vector<SliceRect> out;
    if (w <= 0 || h <= 0) return out;
    if (!split) {
        out.push_back(piece(0, 0, w, h, false));
        return out;
    }
    const int e = std::max(1, int(0.18 * w));
    const int h2 = h / 2;
    // A part too thin for a centre keeps only its strips.
    if (w - 2 * e > 0) out.push_back(piece(e, 0, w - 2 * e, h, false));
    out.push_back(piece(0, 0, e, h2, true));
    out.push_back(piece(0, h2, e, h - h2, true));
    out.push_back(piece(w - e, 0, e, h2, true));
    out.push_back(piece(w - e, h2, e, h - h2, true));
    return out;
}

Bitmap bakeImage(const Bitmap* atlas, int cell, bool barInset, const Path& outline)
{
    const Rect box = outline.boundingBox();
    const auto size = bakeSize(box);
    if (!size) return {};
    Bitmap out(int(size->width), int(size->height));
    // The size is checked again here because images passed straight to the ArmorAtlases
    // constructor never go through loadAtlas.
    if (!atlas || !usableAtlas(atlas->width(), atlas->height())) return out;
    const Rect crop = cellCrop(atlas->width(), atlas->height(), cell, barInset);
    if (crop.isNull()) return out;

    const double s = bakeLength / std::max(box.width(), box.height());
    Canvas canvas(out);
    canvas.scale(s, s);
    // Translating after scaling keeps the offset in outline units: with minX 10 and width 100, x =
    // 110 lands on pixel 380.
    canvas.translate(-box.minX(), -box.minY());
    canvas.clip(outline, platform::geometry::FillRule::nonZero);
    canvas.setInterpolation(platform::graphics::Interpolation::high);
    canvas.drawImage(*atlas, crop, box);
    // Only the inner half shows through the clip: a bright rim.
    canvas.setStrokeColor(Color::grey(0.76, 0.77));
    // Measured in outline units, so it scales with the bake: a 100 × 50 box gets 1.1 units, about
    // 4.2 pixels, of which half is visible.
    canvas.setLineWidth(0.022 * std::min(box.width(), box.height()));
    canvas.stroke(outline);
    return out;
}

std::vector<Slice> bake(const Bitmap* atlas, int cell, bool split, bool barInset, const Path& outline)
{
    Bitmap image = bakeImage(atlas, cell, barInset, outline);
    if (image.isEmpty()) return {};
    // Read before the bitmap is moved into the texture.
    const int w = image.width(), h = image.height();
    std::shared_ptr<const Texture> whole = Texture::fromBitmap(std::move(image));
    std::vector<Slice> out;
    for (const SliceRect& r : sliceRects(w, h, split)) {
        auto texture = split ? Texture::subTexture(whole, r.unit) : whole;
        out.push_back({std::move(texture), r.unit, r.detachable});
    }
    return out;
}

std::optional<Bitmap> loadAtlas(std::string_view name, const std::vector<std::filesystem::path>& folders,
                                const LogLine& log)
{
    const std::string file = std::string(name) + ".jpg";
    auto fail = [&](const std::string& cause) {
        if (log) log("Clanktide " + std::string(name) + " unavailable: " + cause);
        return std::nullopt;
    };
    const auto path = platform::storage::findResource(std::string(atlasFolder) + "/" + file, folders);
    if (!path) return fail(file + " is in no resource folder");
    Bitmap image;
    try {
        image = platform::graphics::readImage(path->string());
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    if (!usableAtlas(image.width(), image.height()))
        return fail(path->string() + ": " + std::to_string(image.width()) + " x " +
                    std::to_string(image.height()) + " px is too small for its 4 x 4 cells");
    return image;
}

ArmorAtlases::ArmorAtlases(std::vector<std::filesystem::path> folders, LogLine log)
    : folders_(std::move(folders)), log_(std::move(log))
{
}

ArmorAtlases::ArmorAtlases(std::optional<Bitmap> armor, std::optional<Bitmap> hardware)
{
    // Marks both atlases as already looked up, so load never searches the folders and an absent
    // image stays absent.
    armor_.looked = hardware_.looked = true;
    armor_.image = std::move(armor);
    hardware_.image = std::move(hardware);
}

ArmorAtlases& ArmorAtlases::shared()
{
    static ArmorAtlases atlases(platform::storage::resourceFolders(), &writeSystemLog);
    return atlases;
}

const Bitmap* ArmorAtlases::load(Source& source)
{
    if (!source.looked) {
        // Set before loading, so a failed atlas is neither searched for nor logged again.
        source.looked = true;
        source.image = loadAtlas(source.name, folders_, log_);
    }
    return source.image ? &*source.image : nullptr;
}

const Bitmap* ArmorAtlases::armorAtlas() { return load(armor_); }
const Bitmap* ArmorAtlases::hardwareAtlas() { return load(hardware_); }

// Only the key decides a hit; whatever else changes the bake, such as cell or split, must be
// spelled into it by the caller. An empty bake would be cached too, which panel and hardwareFace
// rule out by checking bakeSize first.
const std::vector<Slice>& ArmorAtlases::slices(const std::string& key, const Bitmap* atlas, int cell,
                                               bool split, bool barInset, const Path& outline)
{
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    return cache_.emplace(key, bake(atlas, cell, split, barInset, outline)).first->second;
}

} // namespace clanktide::FactoryArmor
