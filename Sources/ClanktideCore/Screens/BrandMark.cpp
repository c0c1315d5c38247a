/*
 * Paints the logo from shapes on a fixed grid and renders the same drawing into the icon's bitmap.
 * The view and icon() both go through BrandMark::draw, and writeIcon encodes what icon() returns,
 * so a change to the shapes reaches screen and file alike. The eyes must be filled after the face
 * they lie on.
 */
#include "ClanktideCore/Screens/BrandMark.hpp"

#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <array>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;

namespace {

constexpr double grid = 80;

constexpr std::array<Point, 12> jaw{{{3, 42},
                                     {11, 32},
                                     {17, 47},
                                     {29, 59},
                                     {51, 59},
                                     {63, 47},
                                     {69, 32},
                                     {77, 42},
                                     {71, 61},
                                     {52, 74},
                                     {28, 74},
                                     {9, 61}}};
// Sits in the jaw's hollow without touching it: the face ends at grid y 56 and the jaw's inner
// edge runs at 59, so the background shows between them.
constexpr Rect face{15, 8, 50, 48};
constexpr std::array<Rect, 2> eyes{{{29, 24, 7, 16}, {44, 24, 7, 16}}};

// The icon's dark square and where the mark sits in it, in pixels.
constexpr double squareInset = 32;
constexpr double squareRadius = 190;
constexpr double markInset = 110;

} // namespace

void BrandMark::draw(Canvas& canvas, Rect rect)
{
    const Rect r = rect.standardized();
    const double sx = r.width() / grid, sy = r.height() / grid;
    // Each axis has its own scale: in a rectangle 160 wide starting at x 10, sx is 2 and grid x 40
    // lands at 90.
    auto place = [&](Point p) { return Point{r.minX() + p.x * sx, r.minY() + p.y * sy}; };
    auto box = [&](Rect g) { return Rect{place(g.origin), {g.size.width * sx, g.size.height * sy}}; };

    std::array<Point, jaw.size()> points;
    for (size_t i = 0; i < jaw.size(); ++i)
        points[i] = place(jaw[i]);
    canvas.setFillColor(PitTheme::orange());
    canvas.fill(Path::polygon(points));

    canvas.setFillColor(Color::white());
    canvas.fill(Path::ellipse(box(face)));

    canvas.setFillColor(PitTheme::base());
    for (const Rect& eye : eyes) {
        const Rect e = box(eye);
        // Half the eye's width, 3.5 grid units, rounds its ends fully; scaling the radius per axis
        // stretches the corners along with the eye.
        const double radius = eye.size.width / 2;
        canvas.fill(Path::roundedRect(e, radius * sx, radius * sy));
    }
}

Bitmap BrandMark::icon()
{
    Bitmap pixels(iconSize, iconSize);
    Canvas canvas(pixels);
    // Drawn y-down, as the mark's grid runs.
    canvas.translate(0, iconSize);
    // Together with the translation this sends y to 1024 − y; the flip alone would put the drawing
    // outside the bitmap.
    canvas.scale(1, -1);
    canvas.setFlipped(true);
    const Rect whole{0, 0, double(iconSize), double(iconSize)};
    canvas.setFillColor(PitTheme::base());
    canvas.fill(Path::roundedRect(whole.insetBy(squareInset, squareInset), squareRadius));
    // Leaves 1024 − 220 = 804 pixels for the mark, or 10.05 per grid unit, inside a dark square of
    // 960.
    draw(canvas, whole.insetBy(markInset, markInset));
    return pixels;
}

void BrandMark::writeIcon(const std::string& path)
{
    const Bitmap pixels = icon();
    // No pixels is nothing to encode; a failing write is the file's error, named by its path.
    if (pixels.isEmpty()) throw BrandError();
    platform::graphics::writePng(pixels, path);
}

// Uses the bounds and not the dirty rectangle, since the mark would be squeezed into whatever part
// was being redrawn.
void BrandMarkView::draw(Canvas& canvas, Rect) { BrandMark::draw(canvas, bounds()); }

} // namespace clanktide
