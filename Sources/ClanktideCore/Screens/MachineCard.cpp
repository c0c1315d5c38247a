/*
 * Loads and caches machine portraits and the bay picture, and paints them with a shadow, a name
 * and a weapon line as a rounded card. The pictures live in one store shared by all cards, while
 * each card keeps its own scaled bay and blurred shadow for the size it last drew. Loading happens
 * in the constructor and in show; draw reads the store and paints without the missing picture if
 * there is none. Drawing goes from back to front and ends by erasing the corners, so anything
 * painted later would escape the rounding.
 */
#include "ClanktideCore/Screens/MachineCard.hpp"

#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::shell::Image;

namespace {

constexpr double cardRadius = 6;
// Cards narrower than this get the smaller margin and weapon text.
constexpr double narrowCard = 400;
// The portrait's shadow, in points.
constexpr platform::geometry::Vector shadowOffset{1, -5};
constexpr double shadowBlur = 5;
constexpr double shadowAlpha = 0.93;
// The shadow is blurred at half the device's pixels: it is soft, and this is the card's costliest
// step.
constexpr double shadowResolution = 0.5;

// Shared by all cards and has no lock, so it relies on being used from one thread.
struct ImageStore {
    MachineCard::ResourceFinder finder;
    std::unordered_map<BotSelection, MachineCard::ImagePtr> portraits;
    std::optional<MachineCard::ImagePtr> bay; // set once looked for, null when missing
};

ImageStore& store()
{
    static ImageStore images;
    return images;
}

std::optional<std::filesystem::path> find(std::string_view name, std::string_view extension,
                                          std::string_view folder)
{
    const auto& finder = store().finder;
    // A finder that is set replaces the normal lookup entirely: when it finds nothing, there is no
    // second try.
    return finder ? finder(name, extension, folder)
                  : platform::storage::findResource(name, extension, folder);
}

// A corrupt or truncated file is no image; nothing is reported.
MachineCard::ImagePtr load(std::string_view name, std::string_view extension, std::string_view folder)
{
    const auto path = find(name, extension, folder);
    if (!path) return nullptr;
    try {
        Image image = Image::fromPixels(platform::graphics::readImage(path->string()));
        if (image.isEmpty()) return nullptr;
        return std::make_shared<const Image>(std::move(image));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Pixels per point of what the canvas draws into.
double pixelScale(const Canvas& canvas)
{
    const auto t = canvas.transform();
    // The root of the determinant's size is the scale whatever the rotation or flip: a transform
    // that doubles both axes has determinant 4 and gives 2.
    return std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

// Text drawn as a line box whose lower left corner is `corner`: its baseline lies above by the
// descent.
void drawText(Canvas& canvas, std::string_view text, Point corner, const Font& font)
{
    // The descender is negative here, so subtracting it raises the baseline: with −4, a corner at
    // y 10 puts the baseline at 14.
    canvas.drawText(text, {corner.x, corner.y - font.descender()}, font);
}

// The rounded rectangle's four corners: each corner point, the centre of its arc and the angle
// the arc starts at (it turns a quarter counter-clockwise).
struct Corner {
    Point corner, center;
    double from;
};
constexpr double quarterTurn = std::numbers::pi / 2;

// Starts at the lower left and goes counter-clockwise. The lower left arc begins at half a turn,
// on the left edge, and ends three quarters round, on the bottom edge.
std::array<Corner, 4> corners(Rect r, double radius)
{
    return {{{{r.minX(), r.minY()}, {r.minX() + radius, r.minY() + radius}, 2 * quarterTurn},
             {{r.maxX(), r.minY()}, {r.maxX() - radius, r.minY() + radius}, 3 * quarterTurn},
             {{r.maxX(), r.maxY()}, {r.maxX() - radius, r.maxY() - radius}, 0},
             {{r.minX(), r.maxY()}, {r.minX() + radius, r.maxY() - radius}, quarterTurn}}};
}

// Clears what lies outside the rounded bounds and strokes their outline, piece by piece: one
// path round the whole card would cost a card-sized mask.
void roundOff(Canvas& canvas, Rect r, double radius, Color outline)
{
    canvas.save();
    // Clear mode erases what it covers, so it must be undone by the restore below before the
    // outline is drawn.
    canvas.setBlendMode(platform::graphics::BlendMode::clear);
    for (const Corner& c : corners(r, radius)) {
        Path piece;
        piece.moveTo(c.corner);
        // Corner point, arc and closing line enclose just the sliver between the square corner and
        // the curve.
        piece.addArc(c.center, radius, c.from, c.from + quarterTurn);
        piece.close();
        canvas.fill(piece);
    }
    canvas.restore();

    canvas.save();
    canvas.setStrokeColor(outline);
    canvas.setLineWidth(1);
    // A stroke of width 1 is centred on its path, so half a point inward keeps it inside the card.
    // The radius shrinks by the same half, which leaves the arc centres where they were: 0.5 + 5.5
    // = 6.
    const Rect line = r.insetBy(0.5, 0.5);
    const double inner = radius - 0.5;
    for (const Corner& c : corners(line, inner)) {
        Path arc;
        arc.addArc(c.center, inner, c.from, c.from + quarterTurn);
        canvas.stroke(arc);
    }
    canvas.setFillColor(outline);
    // The straight sides stop where the arcs begin. Running them into the corners would paint the
    // translucent outline twice there and show as brighter spots.
    canvas.fillRect({r.minX() + radius, r.minY(), r.width() - 2 * radius, 1});
    canvas.fillRect({r.minX() + radius, r.maxY() - 1, r.width() - 2 * radius, 1});
    canvas.fillRect({r.minX(), r.minY() + radius, 1, r.height() - 2 * radius});
    canvas.fillRect({r.maxX() - 1, r.minY() + radius, 1, r.height() - 2 * radius});
    canvas.restore();
}

// Changes ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

} // namespace

// The bay is looked for when the first card is made, so no draw loads it.
MachineCard::MachineCard(Rect frame) : View(frame) { bay(); }

void MachineCard::show(BotSelection selection)
{
    selection_ = selection;
    // Called for its effect on the store: draw looks the portrait up there and does not load it.
    portrait(selection);
    setAccessibilityLabel(accessibilityLabelFor(selection));
    setNeedsDisplay();
}

std::string MachineCard::accessibilityLabelFor(BotSelection selection)
{
    return selection.displayName() + ", " + BotIdentity::of(selection.kind).roleLabel + ", " +
           std::string(selection.specialName());
}

MachineCard::ImagePtr MachineCard::portrait(BotSelection selection)
{
    auto& portraits = store().portraits;
    if (auto cached = portraits.find(selection); cached != portraits.end()) return cached->second;
    ImagePtr image = load(selection.rawValue(), "png", portraitFolder);
    // The caller's shared pointer keeps the picture alive even after forgetImages empties the
    // store.
    if (image) portraits.emplace(selection, image);
    return image;
}

MachineCard::ImagePtr MachineCard::bay()
{
    auto& bay = store().bay;
    // The outer optional says whether the search was made, the inner pointer whether it succeeded.
    // A null is stored as well, so a missing file costs one search.
    if (!bay) bay = load("pit", "jpg", bayFolder);
    return *bay;
}

// Pictures already in the store stay as they are; forgetImages must be called too for the new
// finder to supply them.
void MachineCard::setResourceFinder(ResourceFinder finder) { store().finder = std::move(finder); }

// Cards are not told. Until bay is called again they draw the plain fill, and until a portrait is
// loaded again they draw no machine.
void MachineCard::forgetImages()
{
    store().portraits.clear();
    store().bay.reset();
}

double MachineCard::margin(double width) { return width < narrowCard ? 12 : 19; }

double MachineCard::weaponSize(double width) { return width < narrowCard ? 9 : 11; }

double MachineCard::nameSize(std::string_view name, double width)
{
    // A card 500 wide has 0.45 × 500 − 19 = 206 points of room and starts at size 39; one 200 wide
    // has 78 points and starts at the minimum of 22.
    const double room = 0.45 * width - margin(width);
    double size = std::min(std::max(0.078 * width, 22.0), 51.0);
    const Font font = PitTheme::font(size, PitTheme::FontWeight::bold);
    // The lower bound ends the loop even when the name is still too wide, so a very long name can
    // run past its room. The last step may be less than a point, to land on the bound exactly.
    while (size > smallestNameSize && font.withSize(size).advance(name) > room)
        size = std::max(size - 1, smallestNameSize);
    return size;
}

const MachineCard::PortraitShadow& MachineCard::shadowFor(const ImagePtr& portrait, Size points,
                                                          double pixels)
{
    // Shadow pixels per point: on a canvas with 2 pixels per point this is 1, and the sigma below
    // becomes 5 × 1 / 2 = 2.5.
    const double perPoint = pixels * shadowResolution;
    const int width = std::max(1, int(std::lround(points.width * perPoint)));
    const int height = std::max(1, int(std::lround(points.height * perPoint)));
    // Comparing pointers is enough to tell pictures apart: the cached entry holds a share of its
    // source, so that address cannot be reused for another picture meanwhile.
    if (shadow_.source == portrait && shadow_.width == width && shadow_.height == height) return shadow_;

    Bitmap alpha(width, height);
    {
        // The canvas lives in its own scope, so it is gone before the loop below edits the pixels
        // it drew into.
        Canvas canvas(alpha);
        canvas.setInterpolation(platform::graphics::Interpolation::high);
        canvas.drawImage(*portrait->bitmap, {0, 0, double(width), double(height)});
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto& p = alpha.at(x, y);
            // Keeps the portrait's shape and drops its colours, leaving a black silhouette: an
            // opaque 255 becomes 237, a clear pixel stays 0.
            p = {0, 0, 0, std::uint8_t(std::lround(p.a * shadowAlpha))};
        }
    // A blur radius is about twice the Gaussian's sigma, as the canvas's shadows take it.
    const double sigma = shadowBlur * perPoint / 2;
    // Width and height remain those of the silhouette before the blur, since they are the cache
    // key and give draw its scale. The pad tells draw how far to shift the blurred bitmap.
    shadow_ = {portrait, width, height, platform::graphics::gaussianBlur(alpha, sigma, true),
               platform::graphics::gaussianBlurRadius(sigma)};
    return shadow_;
}

const Bitmap& MachineCard::scaledBay(const ImagePtr& bay, int width, int height)
{
    // The returned reference shows the new pixels after a call with another picture or size, so it
    // is meant for immediate drawing.
    if (bay_.source != bay || bay_.width != width || bay_.height != height) {
        Bitmap pixels(width, height);
        {
            Canvas scaler(pixels);
            scaler.setInterpolation(platform::graphics::Interpolation::high);
            scaler.drawImage(*bay->bitmap, {0, 0, double(width), double(height)});
        }
        bay_ = {bay, width, height, std::move(pixels)};
    }
    return bay_.pixels;
}

void MachineCard::draw(Canvas& canvas, Rect)
{
    const Rect card = bounds();
    const double w = card.width(), h = card.height();
    const Point stage{card.minX() + stageX * w, card.minY() + stageY * h};

    // Drawn square and cut round at the end: a clip to the rounded bounds would cost a
    // card-sized mask on every step. The bay covers the whole card, so the plain fill shows only
    // without one.
    canvas.save();
    canvas.setInterpolation(platform::graphics::Interpolation::high);
    double limit = h;
    // A bay that was not looked for yet and one that is missing look the same here; neither starts
    // a load.
    if (const ImagePtr picture = store().bay.value_or(nullptr)) {
        // Its stage on the card's.
        const double t = std::max(w / picture->pointSize.width, h / picture->pointSize.height);
        // The larger ratio makes the picture cover the card: 1600 × 900 on a 400 × 300 card scales
        // by 1/3 to about 533 × 300.
        const double bw = picture->pointSize.width * t, bh = picture->pointSize.height * t;
        const double perPoint = pixelScale(canvas);
        const int pw = std::max(1, int(std::lround(bw * perPoint)));
        const int ph = std::max(1, int(std::lround(bh * perPoint)));
        // Lines up the same fraction of picture and card. As the picture is at least as large and
        // the fractions lie between 0 and 1, no edge is left bare: the 133 surplus points split
        // into 88 on the left and 45 on the right.
        canvas.drawImage(scaledBay(picture, pw, ph), {stage.x - stageX * bw, stage.y - stageY * bh, bw, bh});
        // Ties the machine's size to the bay as drawn, so it keeps its proportion to the room.
        // Without a bay the card's height stands in.
        limit = 0.4 * bw;
    } else {
        canvas.setFillColor(Color::grey(0.11));
        canvas.fillRect(card);
    }

    // Drawing reads the cache only.
    const auto& portraits = store().portraits;
    if (auto found = portraits.find(selection_); found != portraits.end()) {
        const Image& image = *found->second;
        // Fits the longer side to the tightest limit. On the 400 × 300 card these are 172, 181 and
        // 252, so the portrait's longer side is 172 points.
        const double s = std::min({0.43 * w, 0.85 * limit, 0.84 * h}) /
                         std::max(image.pointSize.width, image.pointSize.height);
        const double pw = image.pointSize.width * s, ph = image.pointSize.height * s;
        const Rect place{stage.x - pw / 2, stage.y - ph / 2, pw, ph};
        const PortraitShadow& shadow = shadowFor(found->second, {pw, ph}, pixelScale(canvas));
        // Points per shadow pixel. The pad is counted in shadow pixels, so it needs this scale
        // before it can move the origin out by the blurred border.
        const double sx = pw / shadow.width, sy = ph / shadow.height;
        canvas.drawImage(shadow.blurred, {place.minX() + shadowOffset.dx - shadow.pad * sx,
                                          place.minY() + shadowOffset.dy - shadow.pad * sy,
                                          shadow.blurred.width() * sx, shadow.blurred.height() * sy});
        canvas.drawImage(*image.bitmap, place);
    }

    const double m = margin(w);
    const std::string name = selection_.displayName();
    const double size = nameSize(name, w);
    canvas.setFillColor(Color::white());
    drawText(canvas, name, {card.minX() + m - 1, card.minY() + m - 6},
             PitTheme::font(size, PitTheme::FontWeight::bold));
    canvas.setFillColor(PitTheme::orange());
    // The weapon line sits above the name, as y points up, and its height includes the name's size
    // so that it follows when a long name shrinks.
    drawText(canvas, upper(selection_.weaponName()), {card.minX() + m, card.minY() + m + size + 1},
             PitTheme::font(weaponSize(w), PitTheme::FontWeight::semibold));

    canvas.restore();
    // Comes last because it erases the corners of everything painted before it, and after the
    // restore so that it starts from the caller's canvas state.
    roundOff(canvas, card, cardRadius, Color::rgb(1, 1, 1, 0.18));
}

} // namespace clanktide
