/*
 * Paints still portraits of two machines onto a bitmap and saves them as PNG files. image lays
 * down the background and the blurred shadow in canvas pixels, then moves and scales the canvas by
 * the machine's Placement, so the drawing functions after it work in machine units around the
 * origin. These paint from the bottom up, wheels first, and later parts cover earlier ones, so the
 * order of calls is the layering. The light stays the same throughout: highlights lie towards low
 * x and high y, shadows towards high x and low y.
 */
#include "ClanktideCore/Checks/BotPortrait.hpp"

#include "ClanktideCore/Model/Catalog/KilnjawShape.hpp"
#include "ClanktideCore/Model/Catalog/SlagbarShape.hpp"
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace clanktide {

using platform::geometry::AffineTransform;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using namespace platform::graphics;

PortraitError::PortraitError(int code)
    : std::runtime_error("Clanktide error " + std::to_string(code) +
                         (code == canvasFailed ? ": the portrait canvas could not be made"
                                               : ": the portrait could not be encoded")),
      code_(code)
{
}

namespace BotPortrait {

namespace {

constexpr Color background = Color::rgb8(44, 49, 54);
constexpr Color wheelDisc = Color::rgb8(18, 18, 18);
constexpr Color wheelArc = Color::rgb8(58, 58, 58);

// How one machine sits on the canvas: its scale, its centre and its shadow's size in canvas units.
struct Placement {
    double scale;
    Point origin;
    Size shadow;
};
// 125.0 / 24 makes 24 machine units 125 canvas pixels long, about 5.2 each; the slagbar fits 28
// units into the same length, about 4.5 each.
constexpr Placement kilnjawPlacement{125.0 / 24, {320, 300}, {86, 54}};
constexpr Placement slagbarPlacement{125.0 / 28, {320, 320}, {96, 50}};

Color black(double alpha) { return Color::rgb(0, 0, 0, alpha); }
Color white(double alpha) { return Color::rgb(1, 1, 1, alpha); }
// The colour's components times k, capped at 1, opaque.
Color rgb(const Color& c, double k) { return c.darkened(k); }

// The path scaled about the centre of `bounds` so that it lies about `d` inside it.
Path inset(const Path& path, Rect bounds, double d)
{
    // The limits keep thin shapes usable: without them a width of 2 with d = 1.2 would give a
    // negative scale and mirror the path, and a width of 0 would divide by zero. Both end at 0.2
    // instead. A plate 48 wide gets 45.6 / 48 = 0.95.
    double sx = std::max((bounds.size.width - 2 * d) / std::max(bounds.size.width, 1.0), 0.2);
    double sy = std::max((bounds.size.height - 2 * d) / std::max(bounds.size.height, 1.0), 0.2);
    Point c = bounds.center();
    return path.transformed(AffineTransform::translation(-c.x, -c.y)
                                .concatenating(AffineTransform::scale(sx, sy))
                                .concatenating(AffineTransform::translation(c.x, c.y)));
}

enum class Grain { upright, lying };

// A metal plate: bevelled edge, lit face, one soft streak and fine brushing along the grain.
void brushedPlate(Canvas& canvas, const Path& path, Rect bounds, const Color& base, const Color& streak,
                  Grain grain)
{
    // The bevel is made of two shifted copies of the plate, clipped to the plate itself. The dark
    // copy goes on second and leaves the light one showing along the low x and high y edges. The
    // face drawn next hides the middle, so a rim about 1.2 wide remains.
    canvas.save();
    canvas.clip(path);
    canvas.setFillColor(white(0.55));
    canvas.fill(path.transformed(AffineTransform::translation(-1.5, 1.5)));
    canvas.setFillColor(black(0.5));
    canvas.fill(path.transformed(AffineTransform::translation(2, -2)));
    canvas.restore();

    canvas.save();
    canvas.clip(inset(path, bounds, 1.2));
    canvas.drawLinearGradient({{{0, rgb(base, 1.16)}, {0.42, rgb(base, 1)}, {1, rgb(base, 0.78)}}},
                              {bounds.minX(), bounds.maxY()}, {bounds.maxX(), bounds.minY()});
    // The streak runs from 28% to 50% of the way across the grain and fades to nothing at both
    // ends, so it has no hard edge. On the kilnjaw's body, 48 wide, that is x = -10.56 to 0.
    const Gradient sheen{{{0, streak.withAlpha(0)}, {0.5, streak.withAlpha(0.55)}, {1, streak.withAlpha(0)}}};
    Path hairlines;
    if (grain == Grain::upright) {
        double x = bounds.minX() + 0.28 * bounds.size.width;
        canvas.drawLinearGradient(sheen, {x, bounds.midY()}, {x + 0.22 * bounds.size.width, bounds.midY()});
        // The lines cross the whole bounds and rely on the clip to end at the shape's outline.
        for (double line = bounds.minX(); line < bounds.maxX(); line += 0.55) {
            hairlines.moveTo({line, bounds.minY()});
            hairlines.lineTo({line, bounds.maxY()});
        }
    } else {
        double y = bounds.minY() + 0.28 * bounds.size.height;
        canvas.drawLinearGradient(sheen, {bounds.midX(), y}, {bounds.midX(), y + 0.22 * bounds.size.height});
        for (double line = bounds.minY(); line < bounds.maxY(); line += 0.45) {
            hairlines.moveTo({bounds.minX(), line});
            hairlines.lineTo({bounds.maxX(), line});
        }
    }
    canvas.setStrokeColor(white(0.045));
    canvas.setLineWidth(0.22);
    canvas.stroke(hairlines);
    canvas.restore();
}

void plate(Canvas& canvas, Rect r, const Color& base, const Color& streak, Grain grain)
{
    brushedPlate(canvas, Path::rect(r), r, base, streak, grain);
}

void bolt(Canvas& canvas, Point p, Color fill)
{
    canvas.setFillColor(black(0.4));
    canvas.fill(Path::ellipse({p.x + 0.5, p.y - 2.1, 1.4, 1.4}));
    canvas.setFillColor(fill);
    canvas.fill(Path::circle(p, 1.7));
    canvas.setFillColor(white(0.7));
    canvas.fill(Path::ellipse({p.x - 1.2, p.y, 1.2, 1.2}));
}

struct WheelLook {
    Rect shadow; // relative to the wheel's centre
    double disc;
    double arc;
};

void wheels(Canvas& canvas, const std::vector<Point>& spots, WheelLook look)
{
    for (Point c : spots) {
        canvas.setFillColor(black(0.45));
        canvas.fill(Path::ellipse({c.x + look.shadow.minX(), c.y + look.shadow.minY(), look.shadow.size.width,
                                   look.shadow.size.height}));
        canvas.setFillColor(wheelDisc);
        canvas.fill(Path::circle(c, look.disc));
        Path arc;
        arc.addArc(c, look.arc, std::numbers::pi / 2, std::numbers::pi);
        canvas.setStrokeColor(wheelArc);
        canvas.setLineWidth(1.6);
        canvas.stroke(arc);
    }
}

void welds(Canvas& canvas, std::initializer_list<Point> at)
{
    canvas.setFillColor(Palette::weld());
    for (Point p : at)
        canvas.fillRect({p.x, p.y, 2.2, 3.2});
}

void fillPolygon(Canvas& canvas, std::initializer_list<Point> points, Color color)
{
    std::vector<Point> corners(points);
    canvas.setFillColor(color);
    canvas.fill(Path::polygon(corners));
}

void drawKilnjaw(Canvas& canvas)
{
    constexpr Point drumCenter{0, 44};
    wheels(canvas, KilnjawShape::wheelSpots(), {{-3.05, -5.125, 9.75, 4.55}, 6.5, 5.1});

    const Rect body{-24, -36, 48, 54};
    const Path bodyPath = Path::roundedRect(body, 9);
    brushedPlate(canvas, bodyPath, body, Palette::titanium(), Palette::titaniumStreak(), Grain::upright);
    welds(canvas, {{-1, -28}, {-1, -21}, {-1, -14}, {-1, -7}, {-1, 0}, {-1, 7}});
    for (Point p : {Point{-10, -8}, Point{10, -18}, Point{-8, 6}})
        bolt(canvas, p, rgb(Palette::titanium(), 0.85));
    fillPolygon(canvas, {{12, -6}, {18, -4.5}, {14, -1}}, Palette::titaniumUnder());
    canvas.setStrokeColor(Palette::player());
    canvas.setLineWidth(2);
    canvas.stroke(bodyPath);

    canvas.setFillColor(black(0.45));
    canvas.fill(Path::circle({1.4, 42.4}, 10));
    canvas.save();
    canvas.clip(Path::circle(drumCenter, 10));
    // The gradient starts inside the disc but off its centre, which puts the bright spot on the
    // lit side; the clip holds the colour to the disc.
    canvas.drawRadialGradient({{{0, rgb(Palette::temper(), 1.16)},
                                {0.45, rgb(Palette::temper(), 1)},
                                {1, rgb(Palette::temper(), 0.72)}}},
                              {-3.5, 48}, 0, drumCenter, 10, {false, true});
    canvas.restore();
    Path glint;
    // From 99 to 129 degrees, a short highlight inside the drum's edge on the lit side.
    glint.addArc(drumCenter, 7.5, 1.7278759594743864, 2.2514747350726854);
    canvas.setStrokeColor(white(0.65));
    canvas.setLineWidth(2.2);
    canvas.stroke(glint);

    // Motion echoes of the teeth, a little behind them in the drum's turn.
    canvas.save();
    canvas.translate(drumCenter.x, drumCenter.y);
    // Minus 16 degrees about the drum's centre, which is why the origin is moved there first.
    canvas.rotate(-0.2792526803190927);
    canvas.setAlpha(0.3);
    canvas.beginTransparencyLayer();
    canvas.setFillColor(Palette::tooth());
    // These polygons come in machine coordinates, so the drum's centre is taken off each point
    // before it is drawn around the moved origin.
    for (const Polygon& tooth : KilnjawShape::cuttingPolygons(0)) {
        std::vector<Point> local;
        for (Point p : tooth)
            local.push_back({p.x - drumCenter.x, p.y - drumCenter.y});
        canvas.fill(Path::polygon(local));
    }
    canvas.endTransparencyLayer();
    canvas.restore();

    canvas.save();
    canvas.translate(drumCenter.x, drumCenter.y);
    canvas.setFillColor(Palette::tooth());
    canvas.setStrokeColor(Palette::outline());
    canvas.setLineWidth(0.8);
    for (int i = 0; i < 3; ++i) {
        Path tooth = KilnjawShape::toothPath(i, drumCenter);
        canvas.fill(tooth);
        canvas.stroke(tooth);
    }
    canvas.restore();

    // The pods go on last, over the body's outline. Their inner edges lie at x = -12 and 12, each
    // 2 clear of the drum's disc of radius 10.
    for (Rect side : {Rect{-30, 8, 18, 38}, Rect{12, 8, 18, 38}})
        plate(canvas, side, Palette::titanium(), Palette::titaniumStreak(), Grain::upright);
}

void drawSlagbar(Canvas& canvas)
{
    wheels(canvas, SlagbarShape::wheelSpots(), {{-4.8, -6.25, 13.5, 6.3}, 9, 7.6});

    // 34 times the cosine of 30 degrees, which makes the hexagon regular with its corners 34 from
    // the centre.
    constexpr double side = 29.444863728670914;
    const std::vector<Point> corners{{0, 34}, {-side, 17}, {-side, -17}, {0, -34}, {side, -17}, {side, 17}};
    const Path hexagon = Path::polygon(corners);
    // The bounds are a square, wider than the hexagon itself, so inset shrinks both directions by
    // the same 65.6 / 68 and the face stays regular.
    brushedPlate(canvas, hexagon, {-34, -34, 68, 68}, Palette::bone(), Palette::boneStreak(), Grain::upright);
    welds(canvas, {{-15, 8}, {-15, 15}, {-15, 22}});
    for (Point p : {Point{-10, 16}, Point{12, 16}, Point{-10, -18}, Point{12, -18}})
        bolt(canvas, p, rgb(Palette::bone(), 0.85));
    fillPolygon(canvas, {{8, 8}, {14, 9.5}, {10, 13}}, Palette::chip());
    canvas.setStrokeColor(Palette::enemy());
    canvas.setLineWidth(2);
    canvas.stroke(hexagon);

    plate(canvas, {-30, -7, 62, 14}, Palette::barDark(), Palette::barStreak(), Grain::lying);

    // Spans x = -58 to -26 and so overlaps the bar, which begins at -30, by 4; no gap shows at the
    // joint.
    const Rect barEnd{-58, -6, 32, 12};
    canvas.save();
    // Minus 14 degrees about the machine's centre, for a faint echo that the solid end is then
    // drawn over.
    canvas.rotate(-0.24434609527920614);
    canvas.setAlpha(0.35);
    canvas.beginTransparencyLayer();
    canvas.setFillColor(Palette::tooth());
    canvas.fillRect(barEnd);
    canvas.endTransparencyLayer();
    canvas.restore();

    plate(canvas, barEnd, Palette::tooth(), Palette::toothStreak(), Grain::lying);
    canvas.setFillColor(Palette::tooth().withAlpha(0.4));
    canvas.fillRect({-59, -5, 2.2, 10});
}

// The soft ground shadow under the machine, blurred on a canvas of its own and cut to the canvas.
Bitmap softShadow(const Placement& at)
{
    // An empty bitmap goes back as it is, and image then leaves the shadow out instead of failing.
    Bitmap shadow(pixels, pixels);
    if (shadow.isEmpty()) return shadow;
    {
        // The block ends the canvas's life before the blur reads the bitmap.
        Canvas canvas(shadow);
        // Sizes are in canvas pixels here, since image draws the shadow before it scales. For the
        // kilnjaw the ellipse is about 448 by 281 around (382.5, 195.8).
        const double w = at.scale * at.shadow.width, h = at.scale * at.shadow.height;
        const Point c{at.origin.x + 12 * at.scale, at.origin.y - 20 * at.scale};
        canvas.setFillColor(black(0.72));
        canvas.fill(Path::ellipse({c.x - w / 2, c.y - h / 2, w, h}));
    }
    // The blur's radius is its standard deviation, as the game's other blurs read it.
    return gaussianBlur(shadow, 26);
}

} // namespace

std::string folder()
{
    const char* chosen = std::getenv("CLANKTIDE_SNAPSHOT_DIR");
    // A variable that is set but empty counts as unset.
    if (chosen && *chosen) return chosen;
    std::error_code error;
    // Taking the error code keeps a filesystem error from being thrown; the relative folder "."
    // stands in then.
    std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : current.string();
}

std::string kilnjawPath() { return (std::filesystem::path(folder()) / "phase0-metal-kilnjaw.png").string(); }
std::string slagbarPath() { return (std::filesystem::path(folder()) / "phase0-metal-slagbar.png").string(); }

Bitmap image(bool kilnjaw)
{
    Bitmap portrait(pixels, pixels);
    if (portrait.isEmpty()) throw PortraitError(PortraitError::canvasFailed);
    const Placement& at = kilnjaw ? kilnjawPlacement : slagbarPlacement;
    Canvas canvas(portrait);
    canvas.setAntialiasing(true);
    canvas.setInterpolation(Interpolation::high);
    canvas.setFillColor(background);
    canvas.fillRect({0, 0, double(pixels), double(pixels)});

    Bitmap shadow = softShadow(at);
    if (!shadow.isEmpty()) canvas.drawImage(shadow, {0, 0, double(pixels), double(pixels)});

    // Moved first and scaled second, so that the origin counts in canvas pixels and is not
    // multiplied by the scale.
    canvas.translate(at.origin.x, at.origin.y);
    canvas.scale(at.scale, at.scale);
    canvas.setLineJoin(LineJoin::round);
    canvas.setLineCap(LineCap::round);
    if (kilnjaw)
        drawKilnjaw(canvas);
    else
        drawSlagbar(canvas);
    return portrait;
}

std::vector<std::uint8_t> png(bool kilnjaw)
{
    Bitmap portrait = image(kilnjaw);
    // An empty result and the encoder's own exception end as the same error. The PortraitError
    // thrown inside the try passes this catch untouched, and one from image is thrown before the
    // try begins.
    try {
        auto bytes = encodePng(portrait);
        if (bytes.empty()) throw PortraitError(PortraitError::encodingFailed);
        return bytes;
    } catch (const ImageFileError&) {
        throw PortraitError(PortraitError::encodingFailed);
    }
}

std::pair<std::string, std::string> writeCrops()
{
    std::pair<std::string, std::string> paths{kilnjawPath(), slagbarPath()};
    // The first file is written before the second picture is drawn, so a failure in between leaves
    // the first in place and the second unwritten.
    writePng(image(true), paths.first);
    writePng(image(false), paths.second);
    return paths;
}

void writeAppIcon(const std::string& path) { BrandMark::writeIcon(path); }

} // namespace BotPortrait

} // namespace clanktide
