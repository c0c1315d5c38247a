/*
 * Bakes the arena floor into a texture and wraps it in a sprite. A request for a floor size first
 * looks in a small cache; on a miss the deck image is checked, decoded, drawn to fit, darkened and
 * covered with markings. Without a usable image there is no texture, and the sprite becomes a
 * plain coloured rectangle. The geometry helpers work in floor points, and one scale on the canvas
 * turns them into pixels. The cache is shared state without a lock, so calls belong on one thread.
 */
#include "ClanktideCore/Arena/ArenaFloor.hpp"

#include "ClanktideCore/Arena/ArenaField.hpp"
#include "ClanktideCore/Arena/ArenaLayout.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace clanktide::ArenaFloor {

using platform::geometry::Path;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::scene::SpriteNode;
using platform::scene::Texture;

namespace {

constexpr std::string_view lettering = "CLANKTIDE";
// Used for both measuring and drawing, so the lettering fills the box that the underline is sized
// from.
constexpr double letterSpacing = 2;

struct CachedFloor {
    Size size;
    std::shared_ptr<const Texture> texture;
};

struct FloorCache {
    std::vector<CachedFloor> entries; // oldest first, at most two
    int bakes = 0;
    std::optional<std::filesystem::path> imageOverride;
};

FloorCache& cache()
{
    static FloorCache floors;
    return floors;
}

platform::graphics::Font letteringFont(Size floor)
{
    // 4.5% of the floor's width, at most 38: a floor 600 wide gets 27, and the cap takes over from
    // about 844.
    return PitTheme::font(std::min(floor.width * 0.045, 38.0), platform::graphics::FontWeight::bold);
}

std::optional<Bitmap> loadDeckImage()
{
    // An override replaces the bundled resource entirely; if it can't be read, the resource is not
    // tried instead.
    std::optional<std::filesystem::path> file = cache().imageOverride;
    if (!file) file = platform::storage::findResource(imageResource);
    if (!file) return std::nullopt;
    // The size is read from the file's header first, so an image over the limit is turned away
    // before it is decoded.
    auto declared = declaredImageSize(*file);
    if (!declared || declared->width < 1 || declared->height < 1 || declared->width > largestImageSide ||
        declared->height > largestImageSide)
        return std::nullopt;
    try {
        Bitmap image = platform::graphics::readImage(file->string());
        if (image.isEmpty()) return std::nullopt;
        return image;
    } catch (const platform::graphics::ImageFileError&) {
        return std::nullopt;
    }
}

std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    // Four bytes at most fit the result. The bytes 0x01 0x2C give 300.
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

} // namespace

double bakeScale(Size floor)
{
    // Two pixels per point, lowered so that the longer side stays within 2048 pixels: 800 points
    // keep scale 2, 4096 get 0.5. The test for tiny sizes also avoids dividing by zero.
    double longer = std::max(floor.width, floor.height);
    return longer <= 1 ? 2 : std::min(2048 / longer, 2.0);
}

PixelSize bitmapSize(Size floor)
{
    double s = bakeScale(floor);
    // Rounds up so that a partial pixel is still covered, with 2 as the smallest side. A 4096 ×
    // 2048 floor gives 2048 × 1024.
    auto side = [s](double points) {
        double pixels = std::ceil(points * s);
        return pixels < 3 ? 2 : int(pixels);
    };
    return {side(floor.width), side(floor.height)};
}

double circleRadius(Size floor)
{
    // 13% of the shorter side, held between 48 and 96: 600 gives 78, while 300 would give 39 and
    // so gets 48.
    return std::min(std::max(std::min(floor.width, floor.height) * 0.13, 48.0), 96.0);
}

std::array<Point, 4> bracket(Size floor, bool player)
{
    // The player's bracket stands near the low corner and the opponent's mirrors it through the
    // centre. On a 1000 × 700 floor the player's runs (181, 78), (73, 78), (73, 224), (181, 224),
    // and the opponent's upright is at x = 927. The limits of 10 keep the upright and arms off the
    // floor's edges on small floors.
    double w = floor.width, h = floor.height;
    double dx = std::min(w * 0.25, 151.0), dy = std::min(h * 0.25, 151.0);
    double l = player ? dx : w - dx, e = player ? dy : h - dy;
    double g = player ? 30 : -30;
    double xb = player ? std::max(l - 78, 10.0) : std::min(l + 78, w - 10);
    double y0 = std::max(e - 73, 10.0), y1 = std::min(e + 73, h - 10);
    return {Point{l + g, y0}, Point{xb, y0}, Point{xb, y1}, Point{l + g, y1}};
}

Rect letteringBox(Size floor)
{
    auto font = letteringFont(floor);
    double tw = font.advance(lettering, letterSpacing), th = font.lineHeight();
    return {floor.width / 2 - tw / 2, floor.height / 2 - th / 2, tw, th};
}

Rect underline(Size floor, double tw)
{
    // Three quarters of the text width, centred: a text 200 wide gets a line of 150 starting 75
    // left of the centre.
    return {floor.width / 2 - 0.375 * tw, floor.height / 2 - 38, 0.75 * tw, 2};
}

void drawMarkings(Canvas& c, Size floor)
{
    const double w = floor.width, h = floor.height;
    const Point centre{w / 2, h / 2};
    const double radius = circleRadius(floor);
    // Paired with the restore at the end, so the caller's canvas state survives. Later marks paint
    // over earlier ones.
    c.save();

    // Bolt rows along the bottom and top edges.
    for (double y : {12.0, h - 12}) {
        for (int k = 1; k <= 11; ++k) {
            double x = w * k / 12;
            c.setFillColor(Color::grey(0.05, 0.72));
            c.fill(Path::ellipse({x - 3.7, y - 3.7, 7.4, 7.4}));
            c.setFillColor(Color::grey(0.67, 0.6));
            c.fill(Path::ellipse({x - 2.2, y - 2.2, 4.4, 4.4}));
            c.setStrokeColor(Color::grey(0.13, 0.85));
            c.setLineWidth(0.8);
            c.strokeRect({x - 0.9, y - 0.9, 1.8, 1.8});
        }
    }

    // The centre line, broken by the circle.
    Path centreLine = ArenaLayout::segment({w / 2, 12}, {w / 2, h / 2 - radius - 8});
    // Each half stops 8 points short of the circle. With h = 700 and radius 91 the halves run from
    // 12 to 251 and from 449 to 688.
    centreLine.addPath(ArenaLayout::segment({w / 2, h / 2 + radius + 8}, {w / 2, h - 12}));
    const Color lineColor = Color::rgb(0.65, 0.77, 0.73);
    // A wide faint stroke under a narrow stronger one gives the line a soft glow; the brackets use
    // the same pair.
    c.setStrokeColor(lineColor.withAlpha(0.12));
    c.setLineWidth(4);
    c.stroke(centreLine);
    c.setStrokeColor(lineColor.withAlpha(0.45));
    c.setLineWidth(1.6);
    c.stroke(centreLine);

    // Spawn brackets, open towards the centre.
    for (bool player : {true, false}) {
        auto corners = bracket(floor, player);
        Path path;
        path.addLines(corners);
        Color color = player ? Field::teamBlue() : Field::teamRed();
        c.setStrokeColor(color.withAlpha(0.08));
        c.setLineWidth(5);
        c.stroke(path);
        c.setStrokeColor(color.withAlpha(0.55));
        c.setLineWidth(1.8);
        c.stroke(path);
    }

    // Tick ladders either side of the centre, the middle tick longest.
    for (double f : {-1.0, 1.0}) {
        Color color = f < 0 ? Field::teamBlue() : Field::teamRed();
        // The factor f mirrors the ladder and points its ticks inwards. With w = 1000 the left one
        // starts at 140 and its middle tick ends at 164; the right one runs from 860 to 836.
        double x0 = w / 2 + w * f * 0.36;
        Path ticks;
        for (double dy : {-30.0, -15.0, 0.0, 15.0, 30.0})
            ticks.addPath(ArenaLayout::segment({x0, h / 2 + dy}, {x0 - (dy == 0 ? 24 : 10) * f, h / 2 + dy}));
        c.setStrokeColor(color.withAlpha(0.42));
        c.setLineWidth(1.8);
        c.stroke(ticks);
    }

    // The centre circle and the four team arcs over it.
    c.setStrokeColor(Field::mark);
    c.setLineWidth(1.5);
    c.stroke(Path::circle(centre, radius));
    constexpr double quarter = std::numbers::pi / 2;
    for (int i = 0; i < 4; ++i) {
        // Quarters 1 and 2 cover 90° to 270°, the left half, which is the player's side.
        Color color = i == 1 || i == 2 ? Field::teamBlue() : Field::teamRed();
        Path arc;
        // Trimming 0.1 radian from both ends leaves gaps of 0.2 between neighbouring arcs.
        arc.addArc(centre, radius, i * quarter + 0.1, (i + 1) * quarter - 0.1);
        // Keeps the shadow to this arc; without the restore, the lettering and underline would get
        // it too.
        c.save();
        c.setStrokeColor(color.blended(0.3, Color::white()));
        c.setLineWidth(2.5);
        c.setShadow({{0, 0}, 2, color.withAlpha(0.24)});
        c.stroke(arc);
        c.restore();
    }

    // The game's name across the middle, and its underline.
    auto font = letteringFont(floor);
    Rect box = letteringBox(floor);
    c.setFillColor(Color::grey(0.76, 0.62));
    c.drawText(lettering, {box.minX(), box.minY() - font.descender()}, font, letterSpacing);
    c.setFillColor(Field::hazard.withAlpha(0.6));
    c.fillRect(underline(floor, box.width()));

    c.restore();
}

std::shared_ptr<const Texture> floorTexture(Size floor)
{
    auto& floors = cache();
    // Sizes must match exactly, so even a fraction of a point's difference means a new bake.
    auto hit = std::find_if(floors.entries.begin(), floors.entries.end(), [&](const CachedFloor& e) {
        return e.size.width == floor.width && e.size.height == floor.height;
    });
    if (hit != floors.entries.end()) {
        // The newest entry is the last one evicted.
        std::rotate(hit, hit + 1, floors.entries.end());
        return floors.entries.back().texture;
    }

    PixelSize pixels = bitmapSize(floor);
    std::optional<Bitmap> image = loadDeckImage();
    // A failure is not cached, so the next call for this size tries the image again.
    if (!image) return nullptr;
    Bitmap bitmap(pixels.width, pixels.height);
    if (bitmap.isEmpty()) return nullptr;
    {
        Canvas canvas(bitmap);
        double s = bakeScale(floor);
        // From here on drawing is in floor points, whatever the pixel size.
        canvas.scale(s, s);
        canvas.setInterpolation(platform::graphics::Interpolation::high);
        canvas.drawImage(*image, {0, 0, floor.width, floor.height});
        // Darkens the deck before the markings go on, so they keep their full strength.
        canvas.setFillColor(Color::grey(0.035, 0.2));
        canvas.fillRect({0, 0, floor.width, floor.height});
        drawMarkings(canvas, floor);
    }
    // Lets go of the decoded image before the texture is made, to hold less memory at once.
    image.reset();
    std::shared_ptr<const Texture> texture =
        Texture::fromBitmap(std::move(bitmap), platform::scene::FilteringMode::linear);
    ++floors.bakes;
    // Drops the least recently used size. With A and B cached, a hit on A reorders them to B, A,
    // so baking C evicts B.
    if (floors.entries.size() >= 2) floors.entries.erase(floors.entries.begin());
    floors.entries.push_back({floor, texture});
    return texture;
}

std::shared_ptr<SpriteNode> makeSprite(Rect playfield, bool clearFloor)
{
    std::shared_ptr<SpriteNode> sprite;
    if (auto texture = floorTexture(playfield.size))
        sprite = std::make_shared<SpriteNode>(texture, playfield.size);
    else
        sprite = SpriteNode::make(Field::floor, playfield.size);
    sprite->setName(std::string(nodeName));
    sprite->setAlpha(clearFloor ? clearOpacity : opacity);
    sprite->setBlendMode(platform::scene::BlendMode::alpha);
    // Anchored at its corner, so the playfield's origin can serve directly as the position.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(playfield.origin);
    sprite->setZPosition(1);
    return sprite;
}

std::optional<PixelSize> declaredImageSize(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Headers sit near the start; a JPEG's frame header comes after its tables.
    std::vector<unsigned char> head(1 << 18);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG keeps its width at byte 16 and its height at byte 20. Capping at 2^30 keeps huge
    // values positive as int, so they still fail the caller's size limit.
    if (head.size() >= 24 && std::equal(png, png + 8, head.begin()))
        return PixelSize{int(std::min<std::uint32_t>(bigEndian(&head[16], 4), 1u << 30)),
                         int(std::min<std::uint32_t>(bigEndian(&head[20], 4), 1u << 30))};
    if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    // Walks the JPEG segments until a frame header turns up; four bytes are needed for a marker
    // and its length.
    while (at + 4 <= head.size()) {
        if (head[at] != 0xFF) return std::nullopt;
        unsigned char marker = head[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // These markers stand alone without a length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes, so less than 2 is malformed. A segment at 2 with
        // length 16 leads to the next marker at 20.
        size_t length = bigEndian(&head[at + 2], 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the frame range but don't start a frame.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > head.size()) return std::nullopt;
            // Height is stored before width, hence the swapped offsets.
            return PixelSize{int(bigEndian(&head[at + 7], 2)), int(bigEndian(&head[at + 5], 2))};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// Counts finished bakes only; cache hits and failed attempts leave it alone, and clearing the
// cache doesn't reset it.
int bakeCount() { return cache().bakes; }

std::vector<Size> cachedSizes()
{
    // Listed in eviction order, the next to go first.
    std::vector<Size> sizes;
    for (const auto& e : cache().entries)
        sizes.push_back(e.size);
    return sizes;
}

void setImageFileForTesting(std::optional<std::filesystem::path> file)
{
    // Affects later bakes only: sizes already cached keep their texture until the cache is
    // cleared.
    cache().imageOverride = std::move(file);
}

// The image override stays in force, and textures still held elsewhere live on through their
// shared pointers.
void forgetCachedFloors() { cache().entries.clear(); }

} // namespace clanktide::ArenaFloor
