/*
 * Paints two sheets of square surface cells, armour and hardware, and writes them as JPEG files.
 * writeAtlases asks paintAtlas for each sheet, which copies in cells from paintCell; that seeds a
 * generator per cell, so editing one cell leaves the others alone. Within a cell, passes over the
 * bitmap's bytes alternate with drawing through a Canvas on the same bitmap, and their order is
 * the layering. Noise fields take their values from the cell's generator when built, so adding or
 * resizing one shifts the random details after it. Each cell ends with settleMean, which pulls its
 * average back to the base colour.
 */
#include "FactoryAtlas/AtlasPainter.hpp"

#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace factoryatlas {

using clanktide::SplitMix64;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Gradient;
using platform::graphics::LineCap;
using platform::graphics::Pixel;
namespace Palette = clanktide::Palette;

namespace {

constexpr double pi = std::numbers::pi;
// A double, so that expressions such as side / 2 and k * side / 12 do not divide as integers.
constexpr double side = cellSide;
// The metal under worn paint, and the polished steel of ground edges.
constexpr Color bareMetal = Color::rgb(0.56, 0.58, 0.60);
constexpr Color brightMetal = Color::rgb(0.80, 0.83, 0.86);

// ---- noise -------------------------------------------------------------------------------------

// Smooth value noise in -1…1 that tiles over the cell, `cellsX` × `cellsY` lattice cells per
// octave, each further octave twice as fine and half as strong.
class Noise {
public:
    // Fills the lattices at once from the caller's generator: 5 × 5 cells in three octaves take 25
    // + 100 + 400 = 525 draws. Changing a size or the octave count therefore moves whatever is
    // drawn later in the cell.
    Noise(SplitMix64& rng, int cellsX, int cellsY, int octaves = 3)
    {
        for (int o = 0; o < octaves; ++o) {
            Octave octave{cellsX << o, cellsY << o, {}};
            octave.values.resize(size_t(octave.nx) * size_t(octave.ny));
            for (float& v : octave.values)
                v = float(rng.nextUnit() * 2 - 1);
            octaves_.push_back(std::move(octave));
        }
    }

    // Weights of 1, 0.5 and 0.25 are divided by their sum, 1.75, so the result stays within -1…1
    // for whatever number of octaves. At least one octave is needed, or the division is by zero.
    double at(double x, double y) const
    {
        double sum = 0, amplitude = 1, total = 0;
        for (const Octave& o : octaves_) {
            sum += amplitude * o.at(x / side * o.nx, y / side * o.ny);
            total += amplitude;
            amplitude *= 0.5;
        }
        return sum / total;
    }
    // The same in 0…1.
    double unit(double x, double y) const { return 0.5 + 0.5 * at(x, y); }

private:
    struct Octave {
        int nx, ny;
        std::vector<float> values;
        double value(int ix, int iy) const
        {
            // In C++ the remainder keeps the sign of the dividend, hence the second step: with nx
            // = 5, -1 becomes 4. Column nx wraps to column 0, which is what joins the right edge
            // to the left without a step.
            ix = ((ix % nx) + nx) % nx;
            iy = ((iy % ny) + ny) % ny;
            return values[size_t(iy) * size_t(nx) + size_t(ix)];
        }
        // Blends the four lattice values round the point, along x first and then along y. The
        // smooth weights have zero slope at lattice lines, so no creases show there.
        double at(double fx, double fy) const
        {
            const double x0 = std::floor(fx), y0 = std::floor(fy);
            const int ix = int(x0), iy = int(y0);
            auto smooth = [](double t) { return t * t * (3 - 2 * t); };
            const double tx = smooth(fx - x0), ty = smooth(fy - y0);
            const double a = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * tx;
            const double b = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * tx;
            return a + (b - a) * ty;
        }
    };
    std::vector<Octave> octaves_;
};

double range(SplitMix64& rng, double low, double high) { return low + (high - low) * rng.nextUnit(); }

// ---- per-pixel passes --------------------------------------------------------------------------

Pixel opaque(Color c)
{
    auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {byte(c.red), byte(c.green), byte(c.blue), 255};
}

// Calls `f(x, y, colour)` for every pixel centre of the cell (all opaque), writing the colour back.
template <class F> void eachPixel(Bitmap& b, F&& f)
{
    // Row 0 is the bottom of the picture, so y grows upwards in all passes. Colours go back to 8
    // bits after each pass, which rounds them to steps of 1/255; one pass doing two things loses
    // less than two passes.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            Pixel& p = b.at(x, y);
            Color c{p.r / 255.0, p.g / 255.0, p.b / 255.0, 1};
            f(x + 0.5, y + 0.5, c);
            p = opaque(c);
        }
}

// A factor above 1 brightens. The result may exceed 1 until opaque clamps it.
Color scaled(Color c, double f) { return {c.red * f, c.green * f, c.blue * f, c.alpha}; }
Color mix(Color a, Color b, double t) { return a.blended(t, b); }

// Brightness varied by `amplitude` × the noise.
void modulate(Bitmap& b, const Noise& noise, double amplitude)
{
    // An amplitude of 0.07 scales brightness between 0.93 and 1.07. Scaling all channels alike
    // keeps the hue.
    eachPixel(b, [&](double x, double y, Color& c) { c = scaled(c, 1 + amplitude * noise.at(x, y)); });
}

// Concentric lathe or grind rings about a centre.
void rings(Bitmap& b, Point centre, double spacing, double amplitude, const Noise& wobble)
{
    eachPixel(b, [&](double x, double y, Color& c) {
        const double r = std::hypot(x - centre.x, y - centre.y);
        // One bright ring per `spacing` pixels. The wobble shifts the phase by up to 3 radians,
        // nearly half a ring, so with a spacing of 7 a ring wanders by up to 3.3 pixels.
        const double wave = std::sin(2 * pi * r / spacing + 3 * wobble.at(x, y));
        c = scaled(c, 1 + amplitude * wave);
    });
}

// Light on the upper and left edges of a plate, shade on the lower and right, as if raised.
void bevel(Bitmap& b, Rect plate, double width, double strength)
{
    // Clips the plate to the bitmap, since the loops below address pixels without a check of their
    // own.
    const int x0 = std::max(0, int(plate.minX())), x1 = std::min(b.width(), int(plate.maxX()));
    const int y0 = std::max(0, int(plate.minY())), y1 = std::min(b.height(), int(plate.maxY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Distance to the left or top edge, against distance to the right or bottom one. The
            // smaller decides, so light and shade meet along a diagonal at the other two corners,
            // as on a mitred frame.
            const double lit = std::min(px - plate.minX(), plate.maxY() - py);
            const double shade = std::min(plate.maxX() - px, py - plate.minY());
            // With width 10 and strength 0.15, a pixel centre half a pixel from the left edge gets
            // 1 + 0.15 × 0.95 = 1.1425. The effect falls evenly to nothing at the full width.
            double f = 1;
            if (lit < width && lit <= shade)
                f += strength * (1 - lit / width);
            else if (shade < width)
                f -= strength * (1 - shade / width);
            Pixel& p = b.at(x, y);
            p = opaque(scaled({p.r / 255.0, p.g / 255.0, p.b / 255.0, 1}, f));
        }
}

// Paint chipped back to bare metal along a plate's edges, with a dark lip round every chip.
void edgeWear(Bitmap& b, Rect plate, const Noise& noise, double reach, Color bare)
{
    const int x0 = std::max(0, int(plate.minX())), x1 = std::min(b.width(), int(plate.maxX()));
    const int y0 = std::max(0, int(plate.minY())), y1 = std::min(b.height(), int(plate.maxY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double edge =
                std::min({px - plate.minX(), plate.maxX() - px, py - plate.minY(), plate.maxY() - py});
            const double n = noise.unit(px, py);
            // Cubing keeps most of the edge lightly worn with a few deep chips. With a reach of
            // 11, noise of 0.5 wears 3 pixels deep and 0.8 wears 12.4.
            const double limit = reach * n * n * n * 2.2;
            // The 1.6 pixels beyond the chip become its dark lip. Even where the noise is near
            // zero the outermost pixels fall within it, so a plate has a dark outline where it is
            // not chipped.
            if (edge > limit + 1.6) continue;
            Pixel& p = b.at(x, y);
            Color c{p.r / 255.0, p.g / 255.0, p.b / 255.0, 1};
            // Keeps a tenth of the paint under the bare metal and varies the metal's brightness
            // with the same noise that shaped the chip.
            c = edge < limit ? mix(c, scaled(bare, 0.92 + 0.16 * n), 0.9) : scaled(c, 0.72);
            p = opaque(c);
        }
}

// Dark soft grime, heavier towards the bottom of the cell.
void grime(Bitmap& b, const Noise& noise, double strength)
{
    eachPixel(b, [&](double x, double y, Color& c) {
        // Negative noise counts as none, so grime lies in patches with untouched metal between
        // them. The factor after it runs from 1 at the bottom to 0.55 at the top.
        const double n = std::max(0.0, noise.at(x, y));
        c = scaled(c, 1 - strength * n * (0.55 + 0.45 * (1 - y / side)));
    });
}

// Shifts every pixel so the cell's mean is the base colour: the face must read as the surface
// it covers.
void settleMean(Bitmap& b, Color base)
{
    // Must follow all other painting, as bright bolts or dark bores move the average. A base red
    // of 0.50 with a mean of 0.46 adds 0.04 to each pixel. Contrast stays, but pixels clamped at
    // black or white can leave the mean slightly off.
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Pixel p = b.at(x, y);
            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
        }
    const double n = double(b.width()) * b.height() * 255;
    const double shift[3] = {base.red - sum[0] / n, base.green - sum[1] / n, base.blue - sum[2] / n};
    eachPixel(b, [&](double, double, Color& c) {
        c.red += shift[0];
        c.green += shift[1];
        c.blue += shift[2];
    });
}

// ---- drawn details -----------------------------------------------------------------------------

Color lighter(Color c, double t) { return mix(c, Color::white(), t); }

// Built from the bottom up: a larger dark disc that casts the shadow, the shaded head, an outline
// and the hexagonal recess. Light comes from the upper left, so the highlight sits there and the
// shadow falls to the lower right.
void bolt(Canvas& canvas, Point at, double r, Color base, bool hex = true)
{
    // The saved state confines the shadow to this disc; without the restore, the outline and later
    // shapes would cast one too.
    canvas.save();
    canvas.setShadow({{r * 0.16, -r * 0.22}, r * 0.5, Color::rgb(0, 0, 0, 0.6)});
    canvas.setFillColor(base.darkened(0.55));
    canvas.fill(Path::circle(at, r * 1.12));
    canvas.restore();
    canvas.save();
    // The gradient extends past its circles at both ends, so the clip is what stops it from
    // covering the plate.
    canvas.clip(Path::circle(at, r));
    canvas.drawRadialGradient(Gradient{{{0, lighter(base, 0.55)}, {0.55, base}, {1, base.darkened(0.5)}}},
                              {at.x - 0.35 * r, at.y + 0.35 * r}, 0, at, r * 1.2,
                              platform::graphics::GradientExtension::both());
    canvas.restore();
    canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.45));
    // Keeps the outline at least one pixel wide, which matters for radii below about 8.
    canvas.setLineWidth(std::max(1.0, r * 0.12));
    canvas.stroke(Path::circle(at, r));
    if (hex) {
        std::array<Point, 6> corners;
        for (int k = 0; k < 6; ++k)
            corners[size_t(k)] = {at.x + 0.42 * r * std::cos(pi / 3 * k + 0.3),
                                  at.y + 0.42 * r * std::sin(pi / 3 * k + 0.3)};
        canvas.setFillColor(base.darkened(0.28));
        canvas.fill(Path::polygon(corners));
    }
}

// A groove between plates: a dark cut with a lit lip on the side facing the light.
void seam(Canvas& canvas, Point a, Point b, platform::geometry::Vector lip)
{
    // `lip` is the offset of the light line from the cut. The cut reaches 2.25 pixels to either
    // side; a lip moved by 2.4 and 1.4 wide covers 1.7 to 3.1, so it overlaps the cut's rim and
    // leaves no gap.
    Path line;
    line.moveTo(a);
    line.lineTo(b);
    canvas.setLineCap(LineCap::butt);
    canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.62));
    canvas.setLineWidth(4.5);
    canvas.stroke(line);
    canvas.setStrokeColor(Color::rgb(1, 1, 1, 0.22));
    canvas.setLineWidth(1.4);
    canvas.stroke(line.transformed(platform::geometry::AffineTransform::translation(lip.dx, lip.dy)));
}

// A thin scratch: a dark furrow with a bright scored line in it.
void scratch(Canvas& canvas, SplitMix64& rng, Rect area, double length, double angle, double strength = 1)
{
    // The area bounds only where a scratch starts; it can run out of it by its whole length.
    // Callers leave room where that matters.
    const Point start{range(rng, area.minX(), area.maxX()), range(rng, area.minY(), area.maxY())};
    // A slight kink at the midpoint, at most 0.25 radians either way, keeps the scratch from
    // looking ruled.
    const double bend = range(rng, -0.25, 0.25);
    Path line;
    line.moveTo(start);
    const Point mid{start.x + std::cos(angle) * length * 0.5, start.y + std::sin(angle) * length * 0.5};
    line.lineTo(mid);
    line.lineTo(
        {mid.x + std::cos(angle + bend) * length * 0.5, mid.y + std::sin(angle + bend) * length * 0.5});
    canvas.setLineCap(LineCap::round);
    canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.30 * strength));
    canvas.setLineWidth(range(rng, 1.6, 2.8));
    canvas.stroke(line);
    canvas.setStrokeColor(Color::rgb(0.92, 0.94, 0.96, 0.55 * strength));
    canvas.setLineWidth(range(rng, 0.6, 1.1));
    // The bright line lies half a pixel up and to the left of the wider dark one, so more of the
    // dark shows on the lower right.
    canvas.stroke(line.transformed(platform::geometry::AffineTransform::translation(-0.5, 0.5)));
}

void scratches(Canvas& canvas, SplitMix64& rng, Rect area, int count, double angle, double spread,
               double length)
{
    // `length` and `angle` are centres of a spread: a length of 90 gives scratches of 36 to 117
    // pixels.
    for (int i = 0; i < count; ++i)
        scratch(canvas, rng, area, length * range(rng, 0.4, 1.3), angle + range(rng, -spread, spread),
                range(rng, 0.5, 1));
}

// Soft dark scuffs where something rubbed.
void scuffs(Canvas& canvas, SplitMix64& rng, Rect area, int count)
{
    for (int i = 0; i < count; ++i) {
        const double w = range(rng, 30, 90), h = w * range(rng, 0.2, 0.5);
        const Point c{range(rng, area.minX(), area.maxX()), range(rng, area.minY(), area.maxY())};
        // Translation, rotation and shadow all end with the restore, so they do not add up from
        // one scuff to the next.
        canvas.save();
        canvas.translate(c.x, c.y);
        canvas.rotate(range(rng, -0.5, 0.5));
        // A shadow without offset acts as a blur: the ellipse itself is nearly invisible at 6%,
        // and the halo round it gives the soft edge.
        canvas.setShadow({{0, 0}, 18, Color::rgb(0.05, 0.04, 0.03, 0.16)});
        canvas.setFillColor(Color::rgb(0.05, 0.04, 0.03, 0.06));
        canvas.fill(Path::ellipse({-w / 2, -h / 2, w, h}));
        canvas.restore();
    }
}

// ---- armour ------------------------------------------------------------------------------------

void paintArmor(Bitmap& b, SplitMix64& rng, Color base, int cell)
{
    // The pixel passes come first and the canvas work last, so grooves and bolts are neither
    // chipped by edgeWear nor dulled by grime. Wear follows the bevel because chips must cut
    // through its light and shade.
    b.fill(opaque(base));
    modulate(b, Noise(rng, 5, 5, 3), 0.07);
    // Three lattice cells across and 220 up make the noise change slowly along x and fast along y,
    // which reads as horizontal brushing.
    modulate(b, Noise(rng, 3, 220, 2), 0.045); // brushed along x

    // The machine's own plate: centre and two outer strips (the ablative strips of the bake, each
    // cut at half height); the generic plate is four panels.
    std::vector<Rect> plates;
    // Rounded to whole pixels so that neighbouring plates meet on a pixel boundary: 92 and 420 for
    // a side of 512.
    const double left = std::round(0.18 * side), right = std::round(0.82 * side), half = side / 2;
    if (cell < 15) {
        plates = {{0, 0, left, half},
                  {0, half, left, half},
                  {right, 0, side - right, half},
                  {right, half, side - right, half}};
        // Three layouts of the centre in turn: one piece, split at 300, or split at 170 and 350.
        // Heights count from the bottom, and the last piece takes what remains, so the centre is
        // covered in each case.
        const int variant = cell % 3;
        if (variant == 0) plates.push_back({left, 0, right - left, side});
        if (variant == 1) {
            plates.push_back({left, 0, right - left, 300});
            plates.push_back({left, 300, right - left, side - 300});
        }
        if (variant == 2) {
            plates.push_back({left, 0, right - left, 170});
            plates.push_back({left, 170, right - left, 180});
            plates.push_back({left, 350, right - left, side - 350});
        }
    } else {
        plates = {{0, 0, half, half}, {half, 0, half, half}, {0, half, half, half}, {half, half, half, half}};
    }
    for (const Rect& plate : plates)
        bevel(b, plate, 10, 0.15);
    // One field serves all plates and is sampled in cell coordinates, so wear on two plates that
    // share an edge is related instead of mismatched.
    const Noise wear(rng, 24, 24, 3);
    for (const Rect& plate : plates)
        edgeWear(b, plate, wear, 11, bareMetal);
    grime(b, Noise(rng, 4, 4, 3), 0.22);

    Canvas canvas(b);
    for (const Rect& plate : plates) {
        // Each plate's own lower and right edges are the grooves (the cell's border is the part's).
        if (plate.minY() > 0)
            seam(canvas, {plate.minX(), plate.minY()}, {plate.maxX(), plate.minY()}, {0, -2.4});
        if (plate.maxX() < side)
            seam(canvas, {plate.maxX(), plate.minY()}, {plate.maxX(), plate.maxY()}, {2.4, 0});
    }
    scuffs(canvas, rng, {left, 20, right - left, side - 40}, 5);
    // One angle is drawn for the whole batch, so these scratches share a direction within 0.5
    // radians. They run towards the right, hence the start area that stops short of the right
    // edge.
    scratches(canvas, rng, {left + 10, 20, right - left - 60, side - 40}, 16, range(rng, -0.4, 0.4), 0.5, 90);
    scratches(canvas, rng, {8, 20, side - 16, side - 40}, 8, pi / 2, 0.3, 50);

    const Color boltColor = mix(base, bareMetal, 0.45);
    if (cell < 15) {
        // Four bolts for each half of a side strip. The larger step from 220 to 292 straddles the
        // groove at half height, which a bolt of radius 12 must not cover.
        for (double x : {left / 2, (right + side) / 2})
            for (double y : {34.0, 96.0, 158.0, 220.0, 292.0, 354.0, 416.0, 478.0})
                bolt(canvas, {x, y}, 12, boltColor);
        // These follow the corners of the whole centre, whichever of its three layouts is used.
        for (double x : {left + 24, right - 24})
            for (double y : {24.0, side - 24})
                bolt(canvas, {x, y}, 10, boltColor);
    } else {
        for (const Rect& plate : plates)
            for (double x : {plate.minX() + 26, plate.maxX() - 26})
                for (double y : {plate.minY() + 26, plate.maxY() - 26})
                    bolt(canvas, {x, y}, 11, boltColor);
    }
}

// ---- hardware ----------------------------------------------------------------------------------

// Bare or painted steel with grain along `angle`: the ground every hardware cell starts from.
void metalGround(Bitmap& b, SplitMix64& rng, Color base, bool alongX)
{
    b.fill(opaque(base));
    modulate(b, Noise(rng, 5, 5, 3), 0.06);
    // Both choices take the same 3000 draws, 600 + 2400, so turning the grain of a cell does not
    // disturb its later random details.
    modulate(b, alongX ? Noise(rng, 3, 200, 2) : Noise(rng, 200, 3, 2), 0.05);
}

void ringedDisc(Bitmap& b, SplitMix64& rng, double spacing, double amplitude)
{
    // The wobble field is built here from the cell's generator, so leaving out this call also
    // shifts what is drawn after it.
    rings(b, {side / 2, side / 2}, spacing, amplitude, Noise(rng, 6, 6, 2));
}

void boltCircle(Canvas& canvas, Point c, double radius, int count, double r, Color base, double phase = 0)
{
    for (int k = 0; k < count; ++k) {
        // Equal steps from `phase`, in radians, anticlockwise as y points up. The bolts' hexagons
        // do not turn with the circle.
        const double a = phase + 2 * pi * k / count;
        bolt(canvas, {c.x + radius * std::cos(a), c.y + radius * std::sin(a)}, r, base);
    }
}

void bevelledBorder(Bitmap& b, double width, double strength)
{
    bevel(b, {0, 0, side, side}, width, strength);
}

// The case numbers are the cell's place in the sheet and must match the colour table in baseColor.
// Literal coordinates assume a cell of side 512, as in the actuator, where 196 + 120 + 196 fills
// the width.
void paintHardware(Bitmap& b, SplitMix64& rng, Color base, int cell)
{
    const Point centre{side / 2, side / 2};
    const Rect whole{0, 0, side, side};
    // Built before the switch, so its 8400 draws come first in all cells, including those that do
    // not use it. Moving it into the cases would change the random details of the rest.
    const Noise wear(rng, 20, 20, 3);
    switch (cell) {
    case 0: { // saw: a ground disc with swirl marks and a bolted boss
        metalGround(b, rng, base, true);
        ringedDisc(b, rng, 7, 0.05);
        Canvas canvas(b);
        for (int i = 0; i < 60; ++i) {
            const double r = range(rng, 60, 240), a = range(rng, 0, 2 * pi), sweep = range(rng, 0.3, 1.2);
            Path arc;
            arc.addArc(centre, r, a, a + sweep);
            canvas.setStrokeColor(
                Color::grey(range(rng, 0.0, 1.0) < 0.5 ? 0.95 : 0.1, range(rng, 0.08, 0.22)));
            canvas.setLineWidth(range(rng, 0.8, 2.2));
            canvas.stroke(arc);
        }
        canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.5));
        canvas.setLineWidth(5);
        canvas.stroke(Path::circle(centre, 236));
        // Drawn after the swirls, so the boss covers their inner ends. The bolts span radii 45 to
        // 67, which keeps them within the boss of 82 and clear of the bore of 22.
        canvas.drawRadialGradient(Gradient{{{0, lighter(base, 0.3)}, {1, base.darkened(0.7)}}},
                                  {centre.x - 20, centre.y + 20}, 0, centre, 82);
        boltCircle(canvas, centre, 56, 6, 11, mix(base, brightMetal, 0.4));
        canvas.setFillColor(Color::rgb(0.03, 0.03, 0.04));
        canvas.fill(Path::circle(centre, 22));
        break;
    }
    case 1: { // weapon steel: diagonal grind, tempered edges, bevel
        metalGround(b, rng, base, true);
        bevelledBorder(b, 26, 0.22);
        eachPixel(b, [&](double x, double y, Color& c) {
            const double edge = std::min({x, y, side - x, side - y});
            // The tint falls off exponentially from the nearest edge: a quarter of the temper
            // colour at the rim and about 9% at 40 pixels. Wear comes next so that chips show
            // bright steel through the tint.
            const double tint = std::exp(-edge / 40);
            c = mix(c, Palette::temper(), 0.25 * tint);
        });
        edgeWear(b, whole, wear, 14, brightMetal);
        Canvas canvas(b);
        scratches(canvas, rng, {20, 20, 472, 472}, 40, pi / 5, 0.15, 120);
        for (Point p : {Point{60, 60}, Point{452, 60}, Point{60, 452}, Point{452, 452}})
            bolt(canvas, p, 14, lighter(base, 0.2));
        break;
    }
    case 2: { // bar: painted; only the middle half is ever cut, so its edges and ends are there
        metalGround(b, rng, base, true);
        // Bevel and wear take this band as their plate, so the edges land where the part is cut.
        // For a side of 512 it spans heights 128 to 384.
        const Rect band{0, side / 4, side, side / 2};
        bevel(b, band, 22, 0.22);
        edgeWear(b, band, wear, 16, bareMetal);
        grime(b, Noise(rng, 6, 3, 3), 0.2);
        Canvas canvas(b);
        scratches(canvas, rng, {30, band.minY() + 16, 450, band.height() - 32}, 30, 0, 0.12, 140);
        for (double x : {52.0, 460.0})
            for (double y : {band.minY() + 70, band.maxY() - 70})
                bolt(canvas, {x, y}, 17, mix(base, bareMetal, 0.6));
        break;
    }
    case 3: { // lifting plate: painted diamond tread, worn bright at the front
        metalGround(b, rng, base, false);
        bevelledBorder(b, 18, 0.2);
        Canvas canvas(b);
        for (int row = 0; row < 14; ++row)
            for (int col = 0; col < 10; ++col) {
                // Odd rows move by half a column, 26 pixels, and lean the other way. Their last
                // lozenge is centred at 520, so only its left part falls inside a cell of 512.
                const double x = 26 + col * 52 + (row % 2) * 26, y = 30 + row * 36;
                canvas.save();
                canvas.translate(x, y);
                canvas.rotate(row % 2 ? 0.6 : -0.6);
                canvas.setFillColor(Color::rgb(1, 1, 1, 0.16));
                canvas.fill(Path::roundedRect({-16, -3, 32, 6}, 3));
                canvas.setFillColor(Color::rgb(0, 0, 0, 0.22));
                canvas.fill(Path::roundedRect({-16, -5, 32, 3}, 1.5));
                canvas.restore();
            }
        edgeWear(b, {0, 0, side, side}, wear, 12, bareMetal);
        eachPixel(b, [&](double x, double y, Color& c) {
            // The front is the top of the cell. Brightening is at most 0.8 at the edge and falls
            // to about 0.3 at 28 pixels, while the wear noise makes the margin uneven.
            const double front = std::exp(-(side - y) / 28) * (0.6 + 0.4 * wear.unit(x, y));
            c = mix(c, brightMetal, 0.8 * front);
        });
        scratches(canvas, rng, {20, 200, 472, 300}, 24, pi / 2, 0.25, 110);
        for (double x : {70.0, 190.0, 322.0, 442.0})
            bolt(canvas, {x, 40}, 13, mix(base, bareMetal, 0.5));
        break;
    }
    case 4: { // drum: a bronze cylinder with bolted tooth mounts
        metalGround(b, rng, base, true);
        eachPixel(b, [&](double, double y, Color& c) {
            // Runs from -1 at the bottom to 1 at the top. The parabola gives 1.18 at mid-height
            // and 0.76 at both edges, which makes the flat cell look like a cylinder lying along
            // x.
            const double t = (y - side / 2) / (side / 2);
            c = scaled(c, 1.18 - 0.42 * t * t);
        });
        Canvas canvas(b);
        for (int k = 0; k < 4; ++k) {
            // A pitch of 128 starting at 64 divides a cell of 512 evenly, so the spacing carries
            // on across its sides.
            const double x = 64 + k * 128;
            canvas.setFillColor(Color::rgb(0, 0, 0, 0.28));
            // Four pixels larger on each side than the mount drawn over it, which leaves a dark
            // frame showing.
            canvas.fillRect({x - 30, 40, 60, 432});
            canvas.setFillColor(mix(base, bareMetal, 0.5));
            canvas.fillRect({x - 26, 44, 52, 424});
            for (double y : {90.0, 256.0, 422.0})
                bolt(canvas, {x, y}, 13, mix(base, brightMetal, 0.35));
        }
        edgeWear(b, whole, wear, 10, bareMetal);
        scratches(canvas, rng, {10, 20, 492, 472}, 30, pi / 2, 0.2, 80);
        break;
    }
    case 5: { // die: forged face, hammered and scaled, polished in the middle
        metalGround(b, rng, base, false);
        Canvas canvas(b);
        // Hammer dimples: each lit on its lower right and shaded on its upper left, as a dent is.
        for (int i = 0; i < 700; ++i) {
            const Point p{range(rng, 0, side), range(rng, 0, side)};
            const double r = range(rng, 4, 11);
            canvas.setFillColor(Color::rgb(0, 0, 0, range(rng, 0.06, 0.14)));
            canvas.fill(Path::circle({p.x - 0.25 * r, p.y + 0.25 * r}, r));
            canvas.setFillColor(Color::rgb(1, 1, 1, range(rng, 0.04, 0.10)));
            canvas.fill(Path::circle({p.x + 0.25 * r, p.y - 0.25 * r}, r * 0.8));
        }
        // Follows the dimples so that it darkens them too, and comes before the polish, which
        // wipes it off the middle.
        grime(b, Noise(rng, 7, 7, 3), 0.35);
        bevelledBorder(b, 30, 0.25);
        eachPixel(b, [&](double x, double y, Color& c) {
            // The larger of the two axis distances makes the polished area a square reaching 150
            // pixels from the centre. Its strength rises over the outer 12 pixels: at 144 the
            // blend is half of 0.55.
            const double d = std::max(std::abs(x - side / 2), std::abs(y - side / 2));
            if (d < 150) c = mix(c, lighter(base, 0.35), 0.55 * std::min(1.0, (150 - d) / 12));
        });
        scratches(canvas, rng, {120, 120, 272, 272}, 30, 0.1, 0.08, 140);
        break;
    }
    case 6: { // hub: machined rings, a bore and a bolt circle
        metalGround(b, rng, base, true);
        ringedDisc(b, rng, 4.5, 0.07);
        Canvas canvas(b);
        for (double r : {90.0, 150.0, 220.0}) {
            canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.45));
            canvas.setLineWidth(4);
            canvas.stroke(Path::circle(centre, r));
            canvas.setStrokeColor(Color::rgb(1, 1, 1, 0.3));
            canvas.setLineWidth(1.5);
            // The light ring is slightly larger and shifted up and to the left, so it shows beside
            // the dark groove there and falls nearer the groove on the opposite side.
            canvas.stroke(Path::circle({centre.x - 1.5, centre.y + 1.5}, r + 2));
        }
        // At radius 120 and 15 in size, the bolts lie between the grooves at 90 and 150.
        boltCircle(canvas, centre, 120, 6, 15, mix(base, brightMetal, 0.3), pi / 6);
        canvas.setFillColor(Color::rgb(0.02, 0.02, 0.03));
        canvas.fill(Path::circle(centre, 46));
        canvas.setStrokeColor(lighter(base, 0.5));
        canvas.setLineWidth(5);
        // Five pixels wide at radius 48, so it covers the rim of the bore at 46.
        canvas.stroke(Path::circle(centre, 48));
        break;
    }
    case 7: { // actuator: dark rails either side of a polished rod
        metalGround(b, rng, base, false);
        edgeWear(b, whole, wear, 12, bareMetal);
        Canvas canvas(b);
        // The gradient spans the rod's 120 pixels. Its brightest stop, at 0.35, falls near x =
        // 238, left of the rod's middle, so the rod looks round and lit from the left.
        canvas.drawLinearGradient(Gradient{{{0, Color::grey(0.25)},
                                            {0.35, Color::grey(0.85)},
                                            {0.55, Color::grey(0.55)},
                                            {1, Color::grey(0.18)}}},
                                  {196, 0}, {316, 0});
        canvas.setFillColor(base);
        canvas.fillRect({0, 0, 196, side});
        canvas.fillRect({316, 0, 196, side});
        for (double x : {196.0, 316.0})
            seam(canvas, {x, 0}, {x, side}, {x < 256 ? -2.4 : 2.4, 0});
        for (double x : {98.0, 414.0})
            for (double y : {60.0, 190.0, 322.0, 452.0})
                bolt(canvas, {x, y}, 14, mix(base, bareMetal, 0.55));
        scratches(canvas, rng, {10, 20, 180, 472}, 10, pi / 2, 0.2, 80);
        scratches(canvas, rng, {330, 20, 170, 472}, 10, pi / 2, 0.2, 80);
        break;
    }
    case 8: { // tyre: rubber with staggered tread blocks between plain shoulders
        // Fills the cell directly instead of using metalGround, since rubber has no grain.
        b.fill(opaque(base));
        modulate(b, Noise(rng, 8, 8, 3), 0.25);
        Canvas canvas(b);
        for (int row = 0; row < 16; ++row) {
            const double y = row * 32;
            for (int col = 0; col < 3; ++col) {
                // In odd rows the last block ends at 474, beyond the start of the right shoulder
                // at 456. The shoulders are therefore painted after the blocks and trim them.
                const double x = 70 + col * 128 + (row % 2) * 40;
                canvas.setFillColor(Color::rgb(0, 0, 0, 0.55));
                canvas.fill(Path::roundedRect({x - 2, y + 1, 112, 26}, 5));
                canvas.setFillColor(lighter(base, 0.12));
                canvas.fill(Path::roundedRect({x, y + 4, 108, 22}, 5));
                canvas.setFillColor(Color::rgb(1, 1, 1, 0.07));
                canvas.fillRect({x + 4, y + 21, 100, 3});
            }
        }
        canvas.setFillColor(lighter(base, 0.06));
        canvas.fillRect({0, 0, 56, side});
        canvas.fillRect({side - 56, 0, 56, side});
        scratches(canvas, rng, {60, 0, 392, side}, 14, pi / 2, 0.3, 60);
        break;
    }
    case 9: { // pod: a titanium housing with vent slots and a fastener ring
        metalGround(b, rng, base, true);
        bevelledBorder(b, 34, 0.22);
        edgeWear(b, whole, wear, 12, bareMetal);
        Canvas canvas(b);
        for (int k = 0; k < 6; ++k) {
            // Six slots 46 pixels apart, from height 120 to 368. The outline is shifted down 3
            // pixels, so the lower lip shows as the lit one.
            const Rect slot{136, 120 + k * 46.0, 240, 18};
            canvas.setFillColor(Color::rgb(0.04, 0.05, 0.06, 0.9));
            canvas.fill(Path::roundedRect(slot, 9));
            canvas.setStrokeColor(Color::rgb(1, 1, 1, 0.35));
            canvas.setLineWidth(1.5);
            canvas.stroke(Path::roundedRect(slot.offsetBy(0, -3), 9));
        }
        for (Point p : {Point{64, 64}, Point{448, 64}, Point{64, 448}, Point{448, 448}, Point{256, 64},
                        Point{256, 448}})
            bolt(canvas, p, 14, lighter(base, 0.1));
        scratches(canvas, rng, {30, 30, 452, 452}, 18, 0.3, 0.6, 70);
        break;
    }
    case 10: { // cutting edge: fine diagonal grind and a bright honed margin
        metalGround(b, rng, base, true);
        Canvas canvas(b);
        for (int i = 0; i < 220; ++i) {
            // Starts reach 200 pixels left of the cell because the strokes run 300 to the right;
            // without that the left side would be sparsely covered.
            const double x = range(rng, -200, side), y = range(rng, 0, side);
            Path line;
            line.moveTo({x, y});
            line.lineTo({x + 300, y + 170});
            canvas.setStrokeColor(Color::grey(range(rng, 0.0, 1.0) < 0.6 ? 1 : 0, range(rng, 0.05, 0.16)));
            canvas.setLineWidth(range(rng, 0.6, 1.8));
            canvas.stroke(line);
        }
        eachPixel(b, [&](double x, double y, Color& c) {
            const double edge = std::min({x, y, side - x, side - y});
            // White is mixed in at up to 0.45 on the rim and about 0.17 at 22 pixels.
            c = mix(c, Color::white(), 0.45 * std::exp(-edge / 22));
        });
        break;
    }
    case 11: { // forks: forged tines with lengthwise grain, bright worn tips and a weld at the root
        metalGround(b, rng, base, false);
        // Sixty lattice cells across and two up add coarser streaks along y on top of the ground's
        // own grain.
        modulate(b, Noise(rng, 60, 2, 2), 0.08);
        eachPixel(b, [&](double x, double y, Color& c) {
            // Tips are at the top of the cell, while the weld lies at the bottom between heights
            // 44 and 60. The noise halves the brightening where wear is least.
            const double tip = std::exp(-(side - y) / 50) * (0.5 + 0.5 * wear.unit(x, y));
            c = mix(c, brightMetal, 0.7 * tip);
        });
        bevel(b, {0, 0, side, side}, 28, 0.2);
        Canvas canvas(b);
        for (int k = 0; k < 22; ++k) {
            // Beads 26 wide at a pitch of 23 overlap by 3 pixels, so the weld has no gaps.
            const double x = 8 + k * 23.0;
            canvas.setFillColor(Color::rgb(0.9, 0.86, 0.7, 0.35));
            canvas.fill(Path::ellipse({x, 44, 26, 16}));
            canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.35));
            canvas.setLineWidth(1.2);
            canvas.stroke(Path::ellipse({x, 44, 26, 16}));
        }
        scratches(canvas, rng, {20, 80, 472, 400}, 30, pi / 2, 0.12, 120);
        break;
    }
    case 12: { // jaw: painted, with a serrated bright steel edge along the front
        metalGround(b, rng, base, true);
        bevelledBorder(b, 22, 0.2);
        edgeWear(b, whole, wear, 16, bareMetal);
        grime(b, Noise(rng, 5, 5, 3), 0.22);
        Canvas canvas(b);
        Path teeth;
        // The outline zigzags between 96 and 30 pixels below the top and closes along the top
        // edge, so the filled teeth point down. Twelve whole teeth start and end at the same
        // height, and the pattern continues across the cell's sides.
        teeth.moveTo({0, side - 96});
        for (int k = 0; k < 12; ++k) {
            const double x = k * side / 12;
            teeth.lineTo({x + side / 24, side - 30});
            teeth.lineTo({x + side / 12, side - 96});
        }
        teeth.lineTo({side, side});
        teeth.lineTo({0, side});
        teeth.close();
        // The first fill casts the shadow. The gradient then needs a clip to the teeth, with a
        // save and restore of its own so that the bolts below are not clipped.
        canvas.save();
        canvas.setShadow({{2, -4}, 6, Color::rgb(0, 0, 0, 0.6)});
        canvas.setFillColor(brightMetal);
        canvas.fill(teeth);
        canvas.restore();
        canvas.save();
        canvas.clip(teeth);
        canvas.drawLinearGradient(
            Gradient{{{0, Color::grey(0.55)}, {0.6, Color::grey(0.92)}, {1, Color::grey(0.7)}}},
            {0, side - 96}, {0, side});
        canvas.restore();
        for (double x : {80.0, 256.0, 432.0})
            bolt(canvas, {x, 120}, 15, mix(base, bareMetal, 0.5));
        scratches(canvas, rng, {20, 40, 472, 320}, 26, 0.2, 0.5, 90);
        break;
    }
    case 13: { // flywheel edge: a ring of bronze with knurled outer band and impact dents
        metalGround(b, rng, base, true);
        ringedDisc(b, rng, 9, 0.05);
        Canvas canvas(b);
        for (int k = 0; k < 180; ++k) {
            const double a = 2 * pi * k / 180;
            Path tick;
            tick.moveTo({centre.x + 200 * std::cos(a), centre.y + 200 * std::sin(a)});
            // Turning the outer end by 0.03 radians slants the ticks. They stand 2° apart and
            // alternate light and dark, and the circle at 198 then covers their inner ends.
            tick.lineTo({centre.x + 252 * std::cos(a + 0.03), centre.y + 252 * std::sin(a + 0.03)});
            canvas.setStrokeColor(Color::grey(k % 2 ? 1 : 0, 0.18));
            canvas.setLineWidth(2.2);
            canvas.stroke(tick);
        }
        canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.5));
        canvas.setLineWidth(4);
        canvas.stroke(Path::circle(centre, 198));
        for (int i = 0; i < 14; ++i) {
            // Keeps the centres of the dents inside the knurled band, between 200 and 252.
            const double a = range(rng, 0, 2 * pi), r = range(rng, 205, 245);
            const Point p{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
            canvas.setFillColor(Color::rgb(0, 0, 0, 0.3));
            canvas.fill(Path::circle(p, range(rng, 5, 11)));
            canvas.setFillColor(Color::rgb(1, 1, 1, 0.25));
            canvas.fill(Path::circle({p.x - 1.5, p.y + 1.5}, 3));
        }
        boltCircle(canvas, centre, 150, 8, 12, mix(base, bareMetal, 0.5));
        break;
    }
    case 14: { // rotor arms: grain radiating from a bolted centre, bevelled
        metalGround(b, rng, base, true);
        const Noise streaks(rng, 90, 2, 2);
        eachPixel(b, [&](double x, double y, Color& c) {
            // Turns the angle into a fraction from 0 to 1, which is scaled to the cell's side as
            // the noise's x. Because the noise tiles over that width, the streaks join where atan2
            // jumps from π to -π.
            const double a = std::atan2(y - centre.y, x - centre.x) / (2 * pi) + 0.5;
            c = scaled(c, 1 + 0.09 * streaks.at(a * side, std::hypot(x - centre.x, y - centre.y)));
        });
        bevelledBorder(b, 30, 0.22);
        edgeWear(b, whole, wear, 12, brightMetal);
        Canvas canvas(b);
        // A spread of π either way lets these scratches run in all directions.
        scratches(canvas, rng, {30, 30, 452, 452}, 26, 0, pi, 90);
        boltCircle(canvas, centre, 60, 4, 14, lighter(base, 0.25), pi / 4);
        break;
    }
    default: // unused: neutral steel
        metalGround(b, rng, base, true);
        break;
    }
}

} // namespace

std::string_view fileName(Sheet sheet)
{
    return sheet == Sheet::armor ? "armor-atlas.jpg" : "hardware-atlas.jpg";
}

// The mean colour a cell settles to. A cell number outside the sheet is clamped, so -1 gives the
// first colour and too large a number the last.
Color baseColor(Sheet sheet, int cell)
{
    if (sheet == Sheet::armor) {
        // Legacy machines' body plates, then each blueprint machine's primary armour part, then
        // the generic panel.
        static const std::array<Color, cellCount> armor{
            Palette::titanium(), Palette::bone(),     Palette::carbon(),  Palette::titanium(),
            Palette::steel(),    Palette::titanium(), Palette::steel(),   Palette::titanium(),
            Palette::barDark(),  Palette::titanium(), Palette::steel(),   Palette::barDark(),
            Palette::steel(),    Palette::titanium(), Palette::barDark(), Palette::steel(),
        };
        return armor[size_t(std::clamp(cell, 0, cellCount - 1))];
    }
    // In the order of the cases in paintHardware; a new or moved part has to change in both
    // places.
    static const std::array<Color, cellCount> hardware{
        Palette::steel(),                                 // saw
        Palette::steel().darkened(0.92),                  // weapon
        Color::rgb8(207, 35, 33),                         // bar
        Color::rgb8(195, 38, 29),                         // plate
        Color::rgb8(174, 119, 67),                        // drum
        Palette::steel().darkened(0.85),                  // die
        Palette::steel().blended(0.25, Palette::brush()), // hub
        Palette::barDark(),                               // actuator
        Palette::tire(),                                  // tire
        Palette::titanium(),                              // pod
        Color::rgb(0.6, 0.65, 0.69),                      // cutting edge
        Palette::steel().darkened(0.9),                   // forks
        Color::rgb8(222, 166, 38),                        // jaw
        Color::rgb8(179, 133, 66),                        // flywheel edge
        Palette::steel(),                                 // rotor arms
        Palette::steel(),                                 // unused
    };
    return hardware[size_t(std::clamp(cell, 0, cellCount - 1))];
}

Bitmap paintCell(Sheet sheet, int cell)
{
    Bitmap b(cellSide, cellSide);
    // Sheet and cell give each cell its own seed. The offset of 0x100 keeps the sheets apart as
    // long as a sheet has no more than 256 cells.
    SplitMix64 rng{0x5EED'A71A'0000ull + (sheet == Sheet::armor ? 0 : 0x100) + std::uint64_t(cell)};
    // The first value is discarded. Removing this line would shift all later draws and so change
    // the whole sheet.
    rng.next();
    const Color base = baseColor(sheet, cell);
    if (sheet == Sheet::armor)
        paintArmor(b, rng, base, cell);
    else
        paintHardware(b, rng, base, cell);
    // Comes last so that it corrects for everything painted above.
    settleMean(b, base);
    return b;
}

Bitmap paintAtlas(Sheet sheet)
{
    Bitmap atlas(atlasSide, atlasSide);
    for (int cell = 0; cell < cellCount; ++cell) {
        const Bitmap painted = paintCell(sheet, cell);
        // Cell rows count from the top of the image; bitmap rows from the bottom.
        const int x0 = (cell % cellsPerRow) * cellSide;
        // Cell 0 lands at atlasSide - cellSide, the top row; cell number cellsPerRow starts the
        // row below it at x0 = 0.
        const int y0 = atlasSide - (cell / cellsPerRow + 1) * cellSide;
        // Cell and atlas both store rows from the bottom, so rows are copied in the same order
        // without a flip.
        for (int y = 0; y < cellSide; ++y)
            std::copy_n(&painted.at(0, y), cellSide, &atlas.at(x0, y0 + y));
    }
    return atlas;
}

void writeAtlases(const std::filesystem::path& folder)
{
    // This overload throws if the folder cannot be made, and an existing folder is no error. An
    // exception while the hardware sheet is being made leaves the armour sheet already written.
    std::filesystem::create_directories(folder);
    for (Sheet sheet : {Sheet::armor, Sheet::hardware})
        platform::graphics::writeJpeg(paintAtlas(sheet), (folder / fileName(sheet)).string(), jpegQuality);
}

} // namespace factoryatlas
