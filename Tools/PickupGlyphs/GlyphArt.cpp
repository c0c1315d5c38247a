/*
 * Draws a fixed set of small white images on transparency and hands them out by name. One table
 * ties a name to a size in points and a drawing function, and the name list, the size lookup and
 * the drawing all read it. The drawing functions expect a canvas already scaled to points and set
 * to white, with y running upwards. They lay down solid shapes and then erase or thin parts of
 * them, so the order of steps within a glyph matters.
 */
#include "PickupGlyphs/GlyphArt.hpp"

#include "Platform/Geometry/Path.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <array>
#include <cmath>

namespace glyphs {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::BlendMode;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::LineCap;
using platform::graphics::LineJoin;

namespace {

// Detail lines and folds are drawn as white at part opacity, so the image stays white throughout.
constexpr double faint = 0.55;

Path polygon(std::initializer_list<Point> points)
{
    return Path::polygon(std::span(points.begin(), points.size()));
}

Path line(Point from, Point to)
{
    Path p;
    p.moveTo(from);
    p.lineTo(to);
    return p;
}

// Makes what the path covers transparent.
void cut(Canvas& c, const Path& path)
{
    c.save();
    // Clear mode erases whatever the fill colour is; the restore brings back normal painting for
    // the shapes that follow.
    c.setBlendMode(BlendMode::clear);
    c.fill(path);
    c.restore();
}

void cutStroke(Canvas& c, const Path& path, double width)
{
    c.save();
    c.setBlendMode(BlendMode::clear);
    c.setLineWidth(width);
    c.setLineCap(LineCap::round);
    c.stroke(path);
    c.restore();
}

// Replaces what the path covers with faint white.
void shade(Canvas& c, const Path& path)
{
    c.save();
    // Blending 55% white over solid white would leave it solid. Copying overwrites the alpha
    // instead, taking it from 1 down to 0.55.
    c.setBlendMode(BlendMode::copy);
    c.setFillColor(Color::white().withAlpha(faint));
    c.fill(path);
    c.restore();
}

void shadeStroke(Canvas& c, const Path& path, double width)
{
    c.save();
    c.setBlendMode(BlendMode::copy);
    c.setStrokeColor(Color::white().withAlpha(faint));
    c.setLineWidth(width);
    c.setLineCap(LineCap::round);
    c.stroke(path);
    c.restore();
}

// A heater shield: a flat-shouldered top rising to the middle, sides running down to a point.
void shield(Canvas& c)
{
    Path p;
    p.moveTo({8, 18});
    p.quadTo({11.6, 17.7}, {14.5, 16.4});
    p.lineTo({14.5, 10.6});
    p.cubicTo({14.5, 5.8}, {11.4, 2.9}, {8, 1});
    p.cubicTo({4.6, 2.9}, {1.5, 5.8}, {1.5, 10.6});
    p.lineTo({1.5, 16.4});
    p.quadTo({4.4, 17.7}, {8, 18});
    p.close();
    c.fill(p);
    shadeStroke(c, line({8, 16.4}, {8, 3.2}), 0.9);
}

// A block battery with two terminals on top and a lightning bolt cut through it.
void battery(Canvas& c)
{
    c.fill(Path::roundedRect({1, 1.5, 20, 11}, 2.2));
    c.fill(Path::roundedRect({3.6, 11.5, 4, 2.6}, 0.6));
    c.fill(Path::roundedRect({14.4, 11.5, 4, 2.6}, 0.6));
    cut(c, polygon({{12.8, 11.2}, {7.6, 6.4}, {10.5, 6.4}, {9.1, 2.7}, {14.4, 7.8}, {11.5, 7.8}}));
}

Path document(Rect r, double fold)
{
    return polygon({{r.minX(), r.minY()},
                    {r.maxX(), r.minY()},
                    {r.maxX(), r.maxY() - fold},
                    {r.maxX() - fold, r.maxY()},
                    {r.minX(), r.maxY()}});
}

void foldedCorner(Canvas& c, Rect r, double fold)
{
    shade(c, polygon({{r.maxX() - fold, r.maxY()},
                      {r.maxX() - fold, r.maxY() - fold},
                      {r.maxX(), r.maxY() - fold}}));
}

// Two documents with folded corners, the front one overlapping the one behind.
void documents(Canvas& c)
{
    constexpr double fold = 3.6;
    const Rect back{5.2, 5, 10.8, 14}, front{1, 1, 10.8, 14};
    c.fill(document(back, fold));
    foldedCorner(c, back, fold);
    c.save();
    c.setLineJoin(LineJoin::round);
    // Clears 1.2 points on both sides of the front page's edge. The fill below takes back the
    // inner half, which leaves a 1.2-point gap between the pages. The back page has to be finished
    // first, or it would cover the gap.
    cutStroke(c, document(front, fold), 2.4);
    c.restore();
    c.fill(document(front, fold));
    foldedCorner(c, front, fold);
}

// A window: its frame, a solid title bar and the three buttons in it.
void window(Canvas& c)
{
    const Rect frame{1.2, 1.2, 18.6, 14.6};
    const Path outline = Path::roundedRect(frame, 2.6);
    c.save();
    // The bar is a plain rectangle; the clip gives its top corners the frame's rounding.
    c.clip(outline);
    c.fillRect({frame.minX(), frame.maxY() - 4.6, frame.width(), 4.6});
    c.restore();
    c.setLineWidth(1.5);
    // Inset by half the line width, so the stroke's outer edge lies on the frame instead of
    // spilling past it.
    c.stroke(Path::roundedRect(frame.insetBy(0.75, 0.75), 1.9));
    const double y = frame.maxY() - 2.3;
    for (double x : {4.0, 6.9, 9.8})
        cut(c, Path::circle({frame.minX() + x - 1.2, y}, 0.95));
}

// A ladybug seen from above: head, antennae, the split between its wing cases and its spots.
void ladybug(Canvas& c)
{
    const Rect body{2, 1, 14, 14.4};
    c.fill(Path::ellipse({5.4, 12.2, 7.2, 5.4}));
    c.setLineWidth(1);
    c.setLineCap(LineCap::round);
    c.stroke(line({7.4, 16.8}, {5.6, 18.4}));
    c.stroke(line({10.6, 16.8}, {12.4, 18.4}));
    // Separates head from body: the band cut here reaches 1.1 points beyond the body, and the fill
    // that follows restores the part inside it.
    cutStroke(c, Path::ellipse(body), 2.2);
    c.fill(Path::ellipse(body));
    // The round cap carries the upper end to 15.55, past the body's top at 15.4, so the split
    // opens there. The lower end stops at 1.85, above the bottom at 1, and the wing cases stay
    // joined.
    cutStroke(c, line({9, body.maxY() - 0.4}, {9, body.minY() + 1.4}), 1.1);
    for (auto [x, y, r] : std::array<std::array<double, 3>, 4>{
             {{5.9, 10.6, 1.5}, {12.1, 10.6, 1.5}, {5.2, 5.6, 1.6}, {12.8, 5.6, 1.6}}})
        cut(c, Path::circle({x, y}, r));
}

// An hourglass: end bars, the two bulbs in outline and sand heaped in the lower one.
void hourglass(Canvas& c)
{
    Path glass;
    glass.moveTo({3, 17.3});
    glass.cubicTo({3, 13.6}, {6.2, 12}, {6.2, 10});
    glass.cubicTo({6.2, 8}, {3, 6.4}, {3, 2.7});
    glass.lineTo({11, 2.7});
    glass.cubicTo({11, 6.4}, {7.8, 8}, {7.8, 10});
    glass.cubicTo({7.8, 12}, {11, 13.6}, {11, 17.3});
    glass.close();
    c.save();
    c.clip(glass);
    // The heap is wider than the glass and relies on the clip to trim it to the bulb. Its surface
    // rises from 5.2 at the sides to 7.4 in the middle.
    c.fill(polygon({{0, 0}, {14, 0}, {14, 5.2}, {7, 7.4}, {0, 5.2}}));
    c.restore();
    c.setLineWidth(1.3);
    c.setLineJoin(LineJoin::round);
    c.stroke(glass);
    c.fill(Path::roundedRect({1.4, 17.1, 11.2, 1.9}, 0.7));
    c.fill(Path::roundedRect({1.4, 1, 11.2, 1.9}, 0.7));
    // A thread of falling sand from the neck into the top of the heap. It comes last because it
    // replaces the solid white it crosses.
    shadeStroke(c, line({7, 9.6}, {7, 7.2}), 0.7);
}

// A plain lightning bolt.
void bolt(Canvas& c)
{
    c.fill(polygon({{8.4, 19}, {1.4, 8.8}, {5.6, 8.8}, {3.6, 1}, {10.6, 11.4}, {6.4, 11.4}}));
}

struct Glyph {
    std::string_view name;
    Size size;
    void (*art)(Canvas&);
};

// The order here is the order names() reports.
constexpr std::array<Glyph, 7> glyphTable{{
    {"shield.fill", {16, 19}, shield},
    {"bolt.batteryblock.fill", {22, 15}, battery},
    {"doc.on.doc.fill", {17, 20}, documents},
    {"window", {21, 17}, window},
    {"ladybug.fill", {18, 19.5}, ladybug},
    {"hourglass", {14, 20}, hourglass},
    {"bolt.fill", {12, 20}, bolt},
}};

const Glyph* find(std::string_view name)
{
    for (const Glyph& g : glyphTable)
        if (g.name == name) return &g;
    return nullptr;
}

} // namespace

std::span<const std::string_view> names()
{
    // Built once on the first call and kept for the program's life, so the returned span stays
    // valid.
    static const std::array<std::string_view, glyphTable.size()> all = [] {
        std::array<std::string_view, glyphTable.size()> out;
        for (std::size_t i = 0; i < glyphTable.size(); ++i)
            out[i] = glyphTable[i].name;
        return out;
    }();
    return all;
}

std::optional<Size> naturalSize(std::string_view name)
{
    const Glyph* g = find(name);
    if (!g) return std::nullopt;
    return g->size;
}

platform::graphics::Bitmap draw(std::string_view name)
{
    const Glyph* g = find(name);
    if (!g) return {};
    // Rounded to whole pixels: 18 by 19.5 points becomes 36 by 39.
    platform::graphics::Bitmap image(int(std::lround(g->size.width * imageScale)),
                                     int(std::lround(g->size.height * imageScale)));
    Canvas c(image);
    c.scale(imageScale, imageScale);
    c.setFillColor(Color::white());
    c.setStrokeColor(Color::white());
    g->art(c);
    return image;
}

} // namespace glyphs
