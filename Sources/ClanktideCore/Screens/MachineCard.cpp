#include "ClanktideCore/Screens/MachineCard.hpp"

#include "ClanktideCore/Model/Catalog/BotIdentity.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::shell::Image;

namespace {

constexpr double cardRadius = 6;
constexpr double narrowCard = 400;
// The portrait's shadow, in points.
constexpr platform::geometry::Vector shadowOffset{1, -5};
constexpr double shadowBlur = 5;
constexpr double shadowAlpha = 0.93;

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
    return std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

// Text drawn as a line box whose lower left corner is `corner`: its baseline lies above by the
// descent.
void drawText(Canvas& canvas, std::string_view text, Point corner, const Font& font)
{
    canvas.drawText(text, {corner.x, corner.y - font.descender()}, font);
}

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
    if (image) portraits.emplace(selection, image);
    return image;
}

MachineCard::ImagePtr MachineCard::bay()
{
    auto& bay = store().bay;
    if (!bay) bay = load("pit", "jpg", bayFolder);
    return *bay;
}

void MachineCard::setResourceFinder(ResourceFinder finder) { store().finder = std::move(finder); }

void MachineCard::forgetImages()
{
    store().portraits.clear();
    store().bay.reset();
}

double MachineCard::margin(double width) { return width < narrowCard ? 12 : 19; }

double MachineCard::weaponSize(double width) { return width < narrowCard ? 9 : 11; }

double MachineCard::nameSize(std::string_view name, double width)
{
    const double room = 0.45 * width - margin(width);
    double size = std::min(std::max(0.078 * width, 22.0), 51.0);
    const Font font = PitTheme::font(size, PitTheme::FontWeight::bold);
    while (size > smallestNameSize && font.withSize(size).advance(name) > room)
        size = std::max(size - 1, smallestNameSize);
    return size;
}

void MachineCard::draw(Canvas& canvas, Rect)
{
    const Rect card = bounds();
    const double w = card.width(), h = card.height();
    const Point stage{card.minX() + stageX * w, card.minY() + stageY * h};

    canvas.save();
    canvas.clip(Path::roundedRect(card, cardRadius));
    canvas.setFillColor(Color::grey(0.11));
    canvas.fillRect(card);
    canvas.setInterpolation(platform::graphics::Interpolation::high);

    // The bay covers the card with its stage on the card's.
    double limit = h;
    if (const ImagePtr picture = store().bay.value_or(nullptr)) {
        const double t = std::max(w / picture->pointSize.width, h / picture->pointSize.height);
        const double bw = picture->pointSize.width * t, bh = picture->pointSize.height * t;
        canvas.drawImage(*picture->bitmap, {stage.x - stageX * bw, stage.y - stageY * bh, bw, bh});
        limit = 0.4 * bw;
    }

    // Drawing reads the cache only.
    const auto& portraits = store().portraits;
    if (auto found = portraits.find(selection_); found != portraits.end()) {
        const Image& image = *found->second;
        const double s = std::min({0.43 * w, 0.85 * limit, 0.84 * h}) /
                         std::max(image.pointSize.width, image.pointSize.height);
        const double pw = image.pointSize.width * s, ph = image.pointSize.height * s;
        const double pixels = pixelScale(canvas);
        canvas.save();
        canvas.setShadow({{shadowOffset.dx * pixels, shadowOffset.dy * pixels},
                          shadowBlur * pixels,
                          Color::rgb(0, 0, 0, shadowAlpha)});
        canvas.drawImage(*image.bitmap, {stage.x - pw / 2, stage.y - ph / 2, pw, ph});
        canvas.restore();
    }

    const double m = margin(w);
    const std::string name = selection_.displayName();
    const double size = nameSize(name, w);
    canvas.setFillColor(Color::white());
    drawText(canvas, name, {card.minX() + m - 1, card.minY() + m - 6},
             PitTheme::font(size, PitTheme::FontWeight::bold));
    canvas.setFillColor(PitTheme::orange());
    drawText(canvas, upper(selection_.weaponName()), {card.minX() + m, card.minY() + m + size + 1},
             PitTheme::font(weaponSize(w), PitTheme::FontWeight::semibold));

    canvas.setStrokeColor(Color::rgb(1, 1, 1, 0.18));
    canvas.setLineWidth(1);
    canvas.stroke(Path::roundedRect(card.insetBy(0.5, 0.5), cardRadius - 0.5));
    canvas.restore();
}

} // namespace clanktide
