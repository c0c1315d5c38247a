/*
 * Bakes metal surfaces into bitmaps and builds nodes from them. A plate starts in litPlate, which
 * insets the outline and asks linearTexture for the brushed metal; that looks in the cache, and on
 * a miss fills a bitmap, adds grain and stores the result. Shadows go another way: the path is
 * filled in black, blurred and put on a sprite, with no caching. The cache and the current point
 * scale are process-wide state without locking, and litPlate reads the scale at the moment of the
 * call.
 */
#include "ClanktideCore/Machines/MetalFace.hpp"

#include "ClanktideCore/Machines/WorldLitBlade.hpp"
#include "ClanktideCore/Machines/WorldLitCap.hpp"
#include "ClanktideCore/Machines/WorldLitPlate.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <list>
#include <unordered_map>

namespace clanktide::MetalFace {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;
using platform::scene::Node;
using platform::scene::NodePtr;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

double currentPointScale = 1;

// Brushed textures by key, most recently used first.
class TextureCache {
public:
    std::shared_ptr<const Texture> find(const std::string& key)
    {
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        // Splicing moves the entry to the front without invalidating list iterators, so the index
        // needs no update.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->second;
    }

    // Expects a key that find has just missed: a second entry under one key would leave the older
    // one in the list with no index pointing to it.
    void insert(std::string key, std::shared_ptr<const Texture> texture)
    {
        entries_.emplace_front(key, std::move(texture));
        index_[std::move(key)] = entries_.begin();
        if (entries_.size() > textureCacheCapacity) {
            // The index entry goes first because its key is read from the list entry about to be
            // destroyed. One removal is enough, as each insert adds one.
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
    }

    std::size_t size() const { return entries_.size(); }

private:
    std::list<std::pair<std::string, std::shared_ptr<const Texture>>> entries_;
    std::unordered_map<std::string, decltype(entries_)::iterator> index_;
};

TextureCache& textureCache()
{
    static TextureCache cache;
    return cache;
}

// Beyond this a baked bitmap would be no sensible screen part.
constexpr double largestBakedSide = 8192;

std::string describe(Color c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.6f %.6f %.6f %.6f", c.red, c.green, c.blue, c.alpha);
    return text;
}

std::uint8_t byteOf(double component)
{
    return std::uint8_t(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

// Pixels for `points` at the bake scale, at least 2; 0 when it cannot be baked.
int bakedPixels(double points)
{
    if (!std::isfinite(points)) return 0;
    // Rounds up, so 10.3 points become 21 pixels. The limit is tested before the cast to int,
    // which a huge value would overflow.
    double pixels = std::ceil(points * bakeScale);
    if (pixels > largestBakedSide) return 0;
    return std::max(int(pixels), 2);
}

std::shared_ptr<const Texture> transparentTexture() { return Texture::fromBitmap(Bitmap(2, 2)); }

} // namespace

double pointScale() { return currentPointScale; }

PointScale::PointScale(double scale) : previous_(currentPointScale) { currentPointScale = scale; }

PointScale::~PointScale() { currentPointScale = previous_; }

std::size_t cachedTextureCount() { return textureCache().size(); }

RGB RGB::of(Color color) { return {color.red, color.green, color.blue}; }

std::string textureKey(Size size, Color base, Color streak, BrushAxis along)
{
    auto whole = [](double v) {
        // The cast drops the fraction, so widths of 40.2 and 40.9 give the same key; non-finite
        // values are caught first because they have no integer form.
        return std::isfinite(v) ? std::to_string(static_cast<long long>(v)) : "nan";
    };
    return "lin-" + whole(bakeScale) + "-" + whole(size.width) + "-" + whole(size.height) + "-" +
           describe(base) + "-" + describe(streak) + "-" + (along == BrushAxis::vertical ? "true" : "false");
}

std::shared_ptr<const Texture> linearTexture(Size size, Color base, Color streak, BrushAxis along)
{
    std::string key = textureKey(size, base, streak, along);
    if (auto found = textureCache().find(key)) return found;

    int width = bakedPixels(std::max(size.width, 2.0));
    int height = bakedPixels(std::max(size.height, 2.0));
    if (!width || !height) return transparentTexture();
    Bitmap bitmap(width, height);
    RGB rgb = RGB::of(base);
    // The fill is opaque whatever the alpha of the base colour, which counts only in the key.
    Pixel fill{byteOf(rgb.red), byteOf(rgb.green), byteOf(rgb.blue), 255};
    std::fill(bitmap.data(), bitmap.data() + size_t(width) * height, fill);
    surfaceGrain(bitmap, width, height, along);
    auto texture = Texture::fromBitmap(std::move(bitmap));
    textureCache().insert(std::move(key), texture);
    return texture;
}

// Value noise: each pixel blends pseudo-random values hashed at the four corners of its grain
// cell. A bitmap smaller than the given size is left untouched.
void surfaceGrain(Bitmap& bitmap, int width, int height, BrushAxis along)
{
    if (width > bitmap.width() || height > bitmap.height() || width <= 0 || height <= 0) return;
    const double f = std::max(bakeScale, 1.0);
    // Depends on the pixel size alone, so bakes of one size and axis carry the same grain in every
    // colour.
    const std::uint64_t seed = (std::uint64_t(width) * 83492791u + std::uint64_t(height) * 29791u) & 0xFFFF;
    const bool horizontal = along == BrushAxis::horizontal;
    auto corner = [](std::uint64_t hash) { return double(hash & 0xFFFF) / 65535 * 2 - 1; };
    // Flat at 0 and 1, so the blend passes from cell to cell without a visible crease.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    for (int i = 0; i < height; ++i) {
        // Memory rows count from the top of the image; the bitmap's rows from the bottom.
        Pixel* row = bitmap.data() + size_t(height - 1 - i) * bitmap.width();
        for (int j = 0; j < width; ++j) {
            // With f at 2 a cell is 24 pixels across the grain and 80 along it; for vertical
            // grain, j = 36 gives gx = 1.5, the middle of cell 1.
            double gx = (horizontal ? i : j) / f / 12;
            double gy = (horizontal ? j : i) / f / 40;
            std::int64_t l = std::int64_t(gx), r = std::int64_t(gy);
            double fx = smooth(gx - double(l)), fy = smooth(gy - double(r));
            // Corners are hashed by lattice position, so the right corner of one cell equals the
            // left corner of the next and no seam appears.
            std::uint64_t a = std::uint64_t(l) * 73856093u, b = std::uint64_t(l + 1) * 73856093u;
            std::uint64_t c = std::uint64_t(r) * 19349663u, d = std::uint64_t(r + 1) * 19349663u;
            double v00 = corner(seed ^ a ^ c), v10 = corner(seed ^ b ^ c);
            double v01 = corner(seed ^ a ^ d), v11 = corner(seed ^ b ^ d);
            double low = v00 + (v10 - v00) * fx, high = v01 + (v11 - v01) * fx;
            // Corners lie in -1…1, so n stays within two of the 255 brightness levels. The same n
            // goes to all three channels, and alpha is not changed.
            double n = 2 * (low + (high - low) * fy);
            Pixel& p = row[j];
            auto add = [n](std::uint8_t v) { return std::uint8_t(std::clamp(double(v) + n, 0.0, 255.0)); };
            p.r = add(p.r);
            p.g = add(p.g);
            p.b = add(p.b);
        }
    }
}

std::shared_ptr<const Texture> blurImage(const Bitmap& image, double radius)
{
    // Written as a negation so that NaN also takes this way out, along with zero and negative
    // radii.
    if (!(radius > 0) || !std::isfinite(radius)) return Texture::fromBitmap(image);
    // Transparent beyond the image, then cropped back to it.
    Bitmap grown = platform::graphics::gaussianBlur(image, radius, true);
    // Half the growth in width is the border the blur added; it serves as the offset for rows as
    // well as columns.
    int margin = (grown.width() - image.width()) / 2;
    if (grown.isEmpty() || margin < 0) return Texture::fromBitmap(image);
    Bitmap cropped(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(&grown.at(margin, y + margin), image.width(), &cropped.at(0, y));
    return Texture::fromBitmap(std::move(cropped));
}

std::shared_ptr<SpriteNode> shadowSprite(const Path& path, double alpha, double blur)
{
    Rect box = path.boundingBox();
    if (box.isNull()) box = {0, 0, 0, 0};
    // Room for the blur to fade out: a blur of 5 gives 15 points on each side, a blur of 1 the
    // minimum of 4. A box 40 points wide with blur 5 thus makes a sprite 70 wide.
    double g = std::max(3 * blur, 4.0);
    if (!std::isfinite(g)) g = 4;
    Size size{box.width() + 2 * g, box.height() + 2 * g};
    int pw = bakedPixels(size.width), ph = bakedPixels(size.height);
    std::shared_ptr<const Texture> texture;
    if (pw && ph) {
        Bitmap bitmap(pw, ph);
        {
            platform::graphics::Canvas canvas(bitmap);
            canvas.scale(bakeScale, bakeScale);
            // Comes after the scale, so the shift is in points; it puts the lower corner of the
            // box at (g, g), inside the margin.
            canvas.translate(g - box.minX(), g - box.minY());
            canvas.setFillColor(Color::rgb(0, 0, 0, alpha));
            canvas.fill(path);
        }
        // The blur is given in points but blurImage counts pixels, hence the factor.
        texture = blurImage(bitmap, blur * bakeScale);
    } else {
        texture = transparentTexture();
    }
    auto sprite = std::make_shared<SpriteNode>(texture, size);
    sprite->setColor(Color::white());
    // The anchor is where the path's own origin falls in the sprite, as a fraction of its size: a
    // box starting at x = 10 with g = 15 and width 70 gives 5/70. It may lie outside 0…1.
    if (size.width > 0 && size.height > 0)
        sprite->setAnchorPoint({(g - box.minX()) / size.width, (g - box.minY()) / size.height});
    return sprite;
}

Path insetPath(const Path& path, Rect bounds, double inset)
{
    auto factor = [inset](double extent) {
        // An extent of 100 with inset 2.4 gives 0.952; an extent of 4 would give -0.2 and is held
        // at 0.2. Extents below 1 skip the division, which zero would break.
        double s = extent >= 1 ? (extent - 2 * inset) / extent : extent - 2 * inset;
        return std::max(s, 0.2);
    };
    double sx = factor(bounds.width()), sy = factor(bounds.height());
    double cx = bounds.midX(), cy = bounds.midY();
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(cx) || !std::isfinite(cy)) return path;
    // Keeps the centre of the bounds fixed: with extent 100 and factor 0.952, the edge at 0 moves
    // to 2.4.
    auto t = AffineTransform::identity().translatedBy(cx, cy).scaledBy(sx, sy).translatedBy(-cx, -cy);
    return path.transformed(t);
}

std::vector<NodePtr> lightingNodes(Node& root)
{
    std::vector<NodePtr> found;
    auto visit = [&found](auto& self, const NodePtr& node) -> void {
        // A match does not end the descent, so lit nodes nested under other lit nodes are found
        // too.
        if (dynamic_cast<const WorldLitPlate*>(node.get()) || dynamic_cast<const WorldLitCap*>(node.get()) ||
            dynamic_cast<const WorldLitBlade*>(node.get()))
            found.push_back(node);
        for (const NodePtr& child : node->children())
            self(self, child);
    };
    // The lambda receives itself as an argument in order to recurse. The root must already be
    // owned by a shared pointer, or shared_from_this throws.
    visit(visit, root.shared_from_this());
    return found;
}

std::shared_ptr<WorldLitPlate> litPlate(const Path& path, Color base, Color streak, BrushAxis along)
{
    return litPlate(path, path.boundingBox(), base, streak, along, MetalProfile::plate);
}

std::shared_ptr<WorldLitPlate> litPlate(const Path& path, Rect bounds, Color base, Color streak,
                                        BrushAxis along, MetalProfile profile)
{
    if (bounds.isNull()) bounds = {0, 0, 0, 0};
    // The inset follows the drawing scale but never drops below half a point: at scale 0.1 the
    // product 0.24 becomes 0.5.
    Path surface = insetPath(path, bounds, std::max(2.4 * pointScale(), 0.5));
    auto texture = linearTexture(bounds.size, base, streak, along);
    return std::make_shared<WorldLitPlate>(path, surface, bounds, texture, std::max(1.6 * pointScale(), 0.5),
                                           profile);
}

} // namespace clanktide::MetalFace
