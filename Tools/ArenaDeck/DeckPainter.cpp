/*
 * Paints a deck of steel plates from one seed and returns it as an opaque 8-bit bitmap. layPlates
 * cuts the canvas into plates that tile it, and later passes read that list while changing one
 * shared Canvas of doubles: base metal, seams, bolts, then wear. That order matters, since the
 * base pass assigns pixels while the others scale, add to or blend what is there. layPlates and
 * paintWear share one generator, so an extra draw in the first moves the marks of the second. The
 * mean is settled last, just before values are clamped to bytes.
 */
#include "ArenaDeck/DeckPainter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace arenadeck {

namespace {

constexpr double pi = std::numbers::pi;

// The game's generator of seeded variation.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // runs from 0 up to but not including 1.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t z = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Lattice noise in −1…1, smooth between whole coordinates.
double hashUnit(std::int64_t x, std::int64_t y, std::uint64_t salt)
{
    // 53 bits scaled by 2^-52 span 0 up to 2; subtracting 1 gives -1 to just below 1. Negative
    // coordinates wrap to large unsigned values, which is well defined.
    return double(mix(mix(std::uint64_t(x), std::uint64_t(y)), salt) >> 11) * 0x1.0p-52 - 1;
}

// Maps 0…1 onto itself with zero slope at both ends, so noise shows no crease where two lattice
// cells meet.
double smooth(double t) { return t * t * (3 - 2 * t); }

// Blends the four surrounding lattice values, first along x, then along y. Flooring before the
// cast keeps negative coordinates right: x = -0.3 lies in cell -1 at fraction 0.7, where
// truncation would give cell 0.
double noise(double x, double y, std::uint64_t salt)
{
    double fx = std::floor(x), fy = std::floor(y);
    auto ix = std::int64_t(fx), iy = std::int64_t(fy);
    double tx = smooth(x - fx), ty = smooth(y - fy);
    double a = hashUnit(ix, iy, salt), b = hashUnit(ix + 1, iy, salt);
    double c = hashUnit(ix, iy + 1, salt), d = hashUnit(ix + 1, iy + 1, salt);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// The sum is not normalised: three octaves weigh 0.5 + 0.25 + 0.125, so the result stays within
// ±0.875. Callers' thresholds and radii rely on that range.
double fractal(double x, double y, std::uint64_t salt, int octaves)
{
    double sum = 0, amplitude = 0.5, scale = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x * scale, y * scale, salt + std::uint64_t(i) * 131);
        amplitude *= 0.5;
        scale *= 2.03;
    }
    return sum;
}

struct RGB {
    double r = 0, g = 0, b = 0;
};

// The deck in linear-ish working values, row 0 at the top.
struct Canvas {
    // Starts black. At 2048 × 1280 pixels of three doubles this takes about 63 MB.
    std::vector<RGB> pixels = std::vector<RGB>(size_t(width) * height);
    // Unchecked, unlike the three painting methods below, which drop pixels outside the canvas.
    RGB& at(int x, int y) { return pixels[size_t(y) * width + size_t(x)]; }
    // Multiplies, so an amount of 0.62 leaves 38% of the value. The tint scales the amount per
    // channel: 0.55 with a tint of 1.2 removes 66%.
    void darken(int x, int y, double amount, RGB tint = {1, 1, 1})
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        RGB& p = at(x, y);
        p.r *= 1 - amount * tint.r;
        p.g *= 1 - amount * tint.g;
        p.b *= 1 - amount * tint.b;
    }
    // Adds, and a negative amount darkens. Values may leave 0…1 here; they are clamped only when
    // paintDeck makes bytes.
    void lift(int x, int y, double amount)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        RGB& p = at(x, y);
        p.r += amount, p.g += amount, p.b += amount * 1.04;
    }
    void blend(int x, int y, RGB c, double f)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        RGB& p = at(x, y);
        p.r += (c.r - p.r) * f, p.g += (c.g - p.g) * f, p.b += (c.b - p.b) * f;
    }
};

struct Plate {
    int x0, y0, x1, y1; // pixels, half-open
    bool alongX;        // grain direction
    bool tread;
    double tone;
    // Seeds the plate's grain and its choice of welded edges, so both stay the same whatever the
    // later passes draw.
    std::uint64_t salt;
};

// Light from the upper left, as the game's metal is lit.
constexpr double lightX = -0.62, lightY = -0.78;

// Rows of plates of about a sixth of the width, staggered like laid deck plate.
std::vector<Plate> layPlates(SplitMix64& random)
{
    std::vector<Plate> plates;
    const int rows = 4;
    std::array<int, rows + 1> ys{0, 0, 0, 0, height};
    // Inner boundaries sit at 320, 640 and 960, moved by at most 34 pixels, so they stay in order
    // and a row is at least 252 high.
    for (int r = 1; r < rows; ++r)
        ys[size_t(r)] = int(std::lround(height * r / double(rows) + random.between(-34, 34)));
    for (int r = 0; r < rows; ++r) {
        // Starting left of the canvas staggers the rows. The first plate is still visible: the
        // furthest start is -199 and the narrowest plate 290, which leaves 91 pixels.
        int x = -int(random.between(40, 200));
        while (x < width) {
            int w = int(random.between(290, 400));
            int x1 = std::min(x + w, width);
            // Avoids a sliver at the right: a plate ending at 1950 would leave 98 pixels, so it is
            // stretched to 2048 instead.
            if (width - x1 < 120) x1 = width;
            // Braces evaluate left to right, which fixes the order of the random draws. Swapping
            // fields would change the whole deck.
            Plate p{std::max(x, 0),
                    ys[size_t(r)],
                    x1,
                    ys[size_t(r) + 1],
                    random.unit() < 0.7,
                    false,
                    random.between(-0.018, 0.018),
                    random.next()};
            plates.push_back(p);
            // The next plate begins exactly where this one ends, so the plates cover the canvas
            // without gap or overlap.
            x = x1;
        }
    }
    // A few plates carry raised tread.
    for (int i = 0; i < 3; ++i)
        plates[size_t(random.next() % plates.size())].tread = true;
    return plates;
}

// The tread: raised lozenges on a lattice, alternately turned.
double treadHeight(double u, double v)
{
    // The lozenge, turned by 45° with half-axes 11 and 3.4, reaches about 8 pixels from the cell's
    // centre along u and v. It fits inside the 30-pixel cell, so looking at a point's own cell is
    // enough.
    constexpr double cell = 30;
    double cx = std::floor(u / cell), cy = std::floor(v / cell);
    double lx = u - (cx + 0.5) * cell, ly = v - (cy + 0.5) * cell;
    double turn = (std::int64_t(cx + cy) & 1) ? 1 : -1;
    constexpr double c = 0.70710678118654752;
    double a = (lx + turn * ly) * c, b = (-turn * lx + ly) * c;
    double e = (a * a) / (11.0 * 11.0) + (b * b) / (3.4 * 3.4);
    return e >= 1 ? 0 : std::sqrt(1 - e);
}

// Lit from the upper left: bright where the surface falls away towards the light.
double treadRelief(double u, double v)
{
    double h = treadHeight(u, v);
    // Samples the height 1.5 pixels nearer the light. Flat ground just beyond a lozenge's lower
    // right finds the lozenge there, so the difference is negative and a thin shadow falls.
    double towardsLight = treadHeight(u + 1.5 * lightX, v + 1.5 * lightY);
    return 0.012 * h + 0.05 * (h - towardsLight);
}

// Assigns rather than blends, so it must run before the other passes. Grain uses plate coordinates
// and differs from plate to plate; mottle uses canvas coordinates and runs on across the seams.
void paintPlates(Canvas& deck, const std::vector<Plate>& plates, std::uint64_t salt)
{
    for (const Plate& p : plates) {
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) {
                double u = x - p.x0, v = y - p.y0;
                double along = p.alongX ? u : v, across = p.alongX ? v : u;
                // Brushed grain: fine streaks across the plate that fade in and out along it.
                double streak = noise(across * 0.9, along * 0.004, p.salt) * 0.6 +
                                noise(across * 0.23, along * 0.002, p.salt + 7) * 0.4;
                double fade = 0.55 + 0.45 * noise(across * 0.01, along * 0.006, p.salt + 11);
                double grain = 0.03 * streak * fade + 0.004 * hashUnit(x, y, salt);
                double mottle = 0.012 * fractal(x / 210.0, y / 210.0, salt + 3, 3);
                double relief = p.tread ? treadRelief(u, v) : 0;
                double value = 0.185 + p.tone + grain + mottle + relief;
                deck.at(x, y) = {value * 0.93, value * 1.0, value * 1.08};
            }
    }
}

// Distance in pixels from a point to the nearest edge of its plate, and which edge.
struct EdgeHit {
    double distance;
    int edge; // 0 left, 1 right, 2 top, 3 bottom
};

EdgeHit nearestEdge(const Plate& p, int x, int y)
{
    // Half-open bounds make the last pixel x1 - 1, so edge pixels on all four sides have distance
    // 0. On a tie min_element takes the first, so the left edge wins over the top at a corner.
    std::array<double, 4> d{double(x - p.x0), double(p.x1 - 1 - x), double(y - p.y0), double(p.y1 - 1 - y)};
    // An edge on the canvas border is no seam; the huge distance keeps it from being chosen, so no
    // groove is drawn round the picture.
    if (p.x0 == 0) d[0] = 1e9;
    if (p.x1 == width) d[1] = 1e9;
    if (p.y0 == 0) d[2] = 1e9;
    if (p.y1 == height) d[3] = 1e9;
    int best = int(std::min_element(d.begin(), d.end()) - d.begin());
    return {d[size_t(best)], best};
}

// Seams: a dark groove, bevelled plate edges catching the light on one side, weld beads along
// some seams and rust creeping out of them.
void paintSeams(Canvas& deck, const std::vector<Plate>& plates, std::uint64_t salt)
{
    for (const Plate& p : plates) {
        // A generator of its own leaves the shared sequence alone. Each plate decides for its own
        // side of a seam, so one side can be welded and the other not.
        SplitMix64 local{p.salt};
        bool welded[4] = {local.unit() < 0.45, local.unit() < 0.45, local.unit() < 0.45, local.unit() < 0.45};
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) {
                EdgeHit hit = nearestEdge(p, x, y);
                // An early exit: nothing below acts at 7 pixels or more.
                if (hit.distance > 9) continue;
                double d = hit.distance;
                double along = hit.edge < 2 ? y : x;
                if (welded[hit.edge] && d < 5) {
                    // A bead: rounded, rippled where the welder paused.
                    double bead = std::sqrt(std::max(0.0, 1 - (d / 5) * (d / 5)));
                    double ripple = 0.5 + 0.5 * std::sin(along * 0.9 + 2 * noise(along * 0.05, 0, salt + 21));
                    deck.lift(x, y, 0.03 * bead * ripple - 0.035 * (1 - bead));
                } else if (d < 1.5) {
                    deck.darken(x, y, 0.62);
                } else if (d < 4) {
                    // The bevel faces the light on the far edges of the groove.
                    bool lit = hit.edge == 1 || hit.edge == 3;
                    // Left and top edges rise by 0.036, right and bottom edges drop by 0.032, so
                    // the plate looks raised under light from the upper left.
                    deck.lift(x, y, lit ? -0.032 : 0.036);
                }
                // Rust where water sits in the seam.
                double r = fractal(x / 18.0, y / 18.0, salt + 31, 3);
                if (d < 7 && r > 0.1) {
                    // With r = 0.3 the strength is 0.48 at the edge and half that at 3.5 pixels.
                    // The cap of 0.7 lets some metal show through the heaviest rust.
                    double f = std::min((r - 0.1) * 2.4, 0.7) * (1 - d / 7);
                    deck.blend(x, y, {0.30, 0.16, 0.09}, f);
                }
            }
    }
}

void paintDisc(double cx, double cy, double radius, auto&& shade)
{
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double r = std::hypot(dx, dy);
            // Measures from pixel centres and passes on only pixels inside the canvas, so callers
            // may place discs partly outside.
            if (r <= radius && x >= 0 && y >= 0 && x < width && y < height) shade(x, y, dx, dy, r);
        }
}

// Countersunk bolts in rows along each seam, a little inside every plate.
void paintBolts(Canvas& deck, const std::vector<Plate>& plates)
{
    auto bolt = [&](double cx, double cy) {
        paintDisc(cx, cy, 7.5, [&](int x, int y, double dx, double dy, double r) {
            if (r > 6) {
                deck.darken(x, y, 0.45); // the countersink's shadowed lip
            } else if (r > 4.6) {
                double facing = (dx * lightX + dy * lightY) / r;
                deck.lift(x, y, 0.05 * facing);
            } else if (r > 1.6) {
                // Dividing by the head's fixed radius instead of r makes the shading fade to
                // nothing at the centre.
                double facing = -(dx * lightX + dy * lightY) / 4.6;
                deck.lift(x, y, 0.05 + 0.04 * facing);
            } else {
                deck.darken(x, y, 0.7); // the socket
            }
        });
    };
    for (const Plate& p : plates) {
        constexpr double inset = 14, pitch = 72;
        // Rounding down keeps bolts at least 72 pixels apart: a plate 400 wide has 372 between
        // insets, so 5 gaps of 74.4. A plate under 100 wide gets 0 gaps and one bolt, and max
        // below prevents division by zero.
        int across = int((p.x1 - p.x0 - 2 * inset) / pitch);
        int down = int((p.y1 - p.y0 - 2 * inset) / pitch);
        for (int i = 0; i <= across; ++i) {
            double x = p.x0 + inset + (p.x1 - p.x0 - 2 * inset) * i / std::max(across, 1);
            if (p.y0 > 0) bolt(x, p.y0 + inset);
            if (p.y1 < height) bolt(x, p.y1 - inset);
        }
        // Leaves out both ends, because the corner positions belong to the horizontal rows above.
        for (int i = 1; i < down; ++i) {
            double y = p.y0 + inset + (p.y1 - p.y0 - 2 * inset) * i / std::max(down, 1);
            if (p.x0 > 0) bolt(p.x0 + inset, y);
            if (p.x1 < width) bolt(p.x1 - inset, y);
        }
    }
}

// A band swept along a path of points, shaded by `mark(x, y, across, along)` where `across` runs
// −1…1 over the band's width.
void sweepBand(const std::vector<std::array<double, 2>>& points, double halfWidth, auto&& mark)
{
    double along = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        auto [ax, ay] = points[i];
        auto [bx, by] = points[i + 1];
        double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
        // Repeated points would divide by zero in the normal and in t.
        if (length <= 0) continue;
        double nx = -dy / length, ny = dx / length;
        int x0 = int(std::min(ax, bx) - halfWidth - 1), x1 = int(std::max(ax, bx) + halfWidth + 1);
        int y0 = int(std::min(ay, by) - halfWidth - 1), y1 = int(std::max(ay, by) + halfWidth + 1);
        for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
                double px = x + 0.5 - ax, py = y + 0.5 - ay;
                double t = (px * dx + py * dy) / (length * length);
                // Each pixel belongs to one segment, so joints are not painted twice.
                if (t < 0 || t >= 1) continue;
                double across = (px * nx + py * ny) / halfWidth;
                if (std::abs(across) > 1) continue;
                mark(x, y, across, along + t * length);
            }
        along += length;
    }
}

std::vector<std::array<double, 2>> arc(double cx, double cy, double radius, double from, double to)
{
    std::vector<std::array<double, 2>> points;
    // Chords of about 12 pixels, at least 8 of them. On a radius of 600 a chord strays only 0.03
    // pixels from the true arc.
    int steps = std::max(8, int(std::abs(to - from) * radius / 12));
    for (int i = 0; i <= steps; ++i) {
        double a = from + (to - from) * i / steps;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

void paintWear(Canvas& deck, SplitMix64& random, std::uint64_t salt)
{
    // Tyre marks: pairs of treaded arcs where machines turned hard.
    for (int i = 0; i < 16; ++i) {
        double cx = random.between(0, width), cy = random.between(0, height);
        double radius = random.between(260, 900), from = random.between(0, 2 * pi);
        // An arc length divided by the radius gives the angle, so 500 pixels on a radius of 500
        // turn one radian. The sign picks the direction.
        double sweep = random.between(300, 800) / radius * (random.unit() < 0.5 ? -1 : 1);
        double gap = random.between(34, 52), strength = random.between(0.10, 0.22);
        for (double side : {-0.5, 0.5}) {
            auto points = arc(cx, cy, radius + side * gap, from, from + sweep);
            sweepBand(points, 7, [&](int x, int y, double across, double along) {
                double tread = 0.65 + 0.35 * std::sin(along * 1.1 + across * 2);
                // Both tracks are measured against the middle radius. The outer one is longer, so
                // its remainder can go negative at the end, and max below stops it from
                // brightening the deck.
                double ends = std::min(1.0, std::min(along, std::abs(sweep) * radius - along) / 80);
                deck.darken(x, y, strength * tread * std::max(ends, 0.0) * (1 - across * across * 0.6));
            });
        }
    }
    // Skid marks: straight dark streaks of rubber.
    for (int i = 0; i < 10; ++i) {
        double x = random.between(100, width - 100), y = random.between(100, height - 100);
        double a = random.between(0, 2 * pi), length = random.between(120, 320);
        std::vector<std::array<double, 2>> points{{x, y},
                                                  {x + length * std::cos(a), y + length * std::sin(a)}};
        double strength = random.between(0.16, 0.3);
        std::uint64_t streakSalt = random.next();
        sweepBand(points, random.between(5, 10), [&](int px, int py, double across, double along) {
            double streaks = 0.5 + 0.5 * noise(across * 6, along * 0.02, streakSalt);
            double ends = std::clamp(std::min(along, length - along) / 60, 0.0, 1.0);
            deck.darken(px, py, strength * streaks * ends);
        });
    }
    // Scorch: burnt, brownish blotches with ragged edges.
    for (int i = 0; i < 6; ++i) {
        double cx = random.between(80, width - 80), cy = random.between(80, height - 80);
        double radius = random.between(60, 140);
        std::uint64_t edgeSalt = random.next();
        paintDisc(cx, cy, radius * 1.3, [&](int x, int y, double dx, double dy, double r) {
            // The factor peaks at about 1.11, inside the 1.3 radii that paintDisc covers. Stronger
            // noise needs a larger disc, or the ragged edge is cut to a circle. The same holds for
            // oil: 1.25 against 1.4.
            double ragged = radius * (0.8 + 0.35 * fractal(dx / 40, dy / 40, edgeSalt, 3));
            if (r > ragged) return;
            double f = smooth(1 - r / ragged);
            deck.darken(x, y, 0.55 * f, {0.9, 1.0, 1.2});
            deck.lift(x, y, 0.006 * f * noise(x / 3.0, y / 3.0, edgeSalt + 1));
        });
    }
    // Oil: dark irregular stains with a faint cold sheen at the rim.
    for (int i = 0; i < 8; ++i) {
        double cx = random.between(60, width - 60), cy = random.between(60, height - 60);
        double radius = random.between(24, 70);
        std::uint64_t edgeSalt = random.next();
        paintDisc(cx, cy, radius * 1.4, [&](int x, int y, double dx, double dy, double r) {
            double angle = std::atan2(dy, dx);
            double ragged = radius * (0.85 + 0.3 * noise(angle * 1.8 + 10, 0.5, edgeSalt) +
                                      0.1 * noise(dx / 9, dy / 9, edgeSalt + 2));
            if (r > ragged) return;
            double f = std::min(1.0, (ragged - r) / 6);
            deck.darken(x, y, 0.42 * f);
            // Peaks 3 pixels inside the outline and is gone at the outline and 6 pixels in.
            double rim = std::max(0.0, 1 - std::abs(ragged - r - 3) / 3);
            deck.blend(x, y, {0.16, 0.19, 0.28}, 0.25 * rim);
        });
    }
    // Scuffs: short bright scratches where steel met steel.
    for (int i = 0; i < 700; ++i) {
        double x = random.between(0, width), y = random.between(0, height);
        double a = random.between(0, 2 * pi), length = random.between(8, 70);
        double strength = random.between(0.015, 0.06);
        int steps = int(length);
        for (int s = 0; s <= steps; ++s) {
            double t = s / double(std::max(steps, 1));
            double fade = std::sin(t * pi);
            deck.lift(int(x + t * length * std::cos(a)), int(y + t * length * std::sin(a)), strength * fade);
        }
    }
    (void)salt;
}

// Shifts every channel so the deck's mean is the floor's own colour.
void settleMean(Canvas& deck)
{
    // Adding one offset per channel keeps all contrast: a red mean of 0.15 lifts each pixel by
    // 0.02. It works before clamping, so pixels pushed outside 0…1 can move the final mean
    // slightly.
    double sr = 0, sg = 0, sb = 0;
    for (const RGB& p : deck.pixels)
        sr += p.r, sg += p.g, sb += p.b;
    double n = double(deck.pixels.size());
    double dr = meanRed - sr / n, dg = meanGreen - sg / n, db = meanBlue - sb / n;
    for (RGB& p : deck.pixels)
        p.r += dr, p.g += dg, p.b += db;
}

} // namespace

platform::graphics::Bitmap paintDeck(std::uint64_t seed)
{
    SplitMix64 random{seed};
    Canvas deck;
    std::vector<Plate> plates = layPlates(random);
    paintPlates(deck, plates, seed);
    paintSeams(deck, plates, seed);
    paintBolts(deck, plates);
    paintWear(deck, random, seed);
    settleMean(deck);

    platform::graphics::Bitmap bitmap(width, height);
    auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGB& p = deck.at(x, y);
            // The bitmap's rows start at the bottom.
            bitmap.at(x, height - 1 - y) = {byte(p.r), byte(p.g), byte(p.b), 255};
        }
    return bitmap;
}

} // namespace arenadeck
