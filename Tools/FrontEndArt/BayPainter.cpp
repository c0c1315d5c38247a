#include "FrontEndArt/BayPainter.hpp"

#include "ClanktideCore/Model/Hazards/SplitMix64.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <cmath>
#include <numbers>

namespace frontendart {

using clanktide::SplitMix64;
using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Bitmap;
using platform::graphics::Canvas;
using platform::graphics::Color;
using platform::graphics::Gradient;
using platform::graphics::GradientExtension;

namespace {

constexpr double W = 1600, H = 1000;
// The stage, y-up: 51 % from the top.
constexpr Point stage{0.661 * W, (1 - 0.51) * H};
// Where the floor meets the low wall, and the low wall's top, y-up.
constexpr double floorLine = 640;
constexpr double lowWallTop = 712;
// The floor ring's half axes; the floor is seen at a slant, so it is flat.
constexpr double ringX = 430, ringY = 150;
constexpr double tapeWidth = 26;
constexpr std::uint64_t grimeSeed = 0x6261792d67726d65ull;

Color graphite(double lift, double alpha = 1)
{
    return Color::rgb(0.105 + lift, 0.115 + lift, 0.125 + lift, alpha);
}

// Filled with a radial gradient squashed vertically by `flat`, centred at `c`.
void glow(Canvas& canvas, Point c, double radius, double flat, const Gradient& g)
{
    canvas.save();
    canvas.translate(c.x, c.y);
    canvas.scale(1, flat);
    canvas.drawRadialGradient(g, {0, 0}, 0, {0, 0}, radius);
    canvas.restore();
}

void paintBackWall(Canvas& canvas)
{
    canvas.save();
    canvas.clip(Rect{0, lowWallTop, W, H - lowWallTop});
    canvas.drawLinearGradient(Gradient::between(graphite(0.02), graphite(-0.06)), {0, lowWallTop}, {0, H});
    // Tall steel panels with seams and a row of bolts at their feet.
    for (double x = -40; x < W; x += 150) {
        canvas.setFillColor(Color::rgb(0, 0, 0, 0.35));
        canvas.fillRect({x, lowWallTop, 3, H - lowWallTop});
        canvas.setFillColor(Color::rgb(1, 1, 1, 0.045));
        canvas.fillRect({x + 3, lowWallTop, 1.5, H - lowWallTop});
        for (double y = lowWallTop + 22; y < H; y += 96) {
            canvas.setFillColor(Color::rgb(0.32, 0.34, 0.36, 0.55));
            canvas.fill(Path::circle({x + 14, y}, 3.2));
            canvas.fill(Path::circle({x + 136, y}, 3.2));
        }
    }
    // A light bar above the stage and two orange warning lamps.
    glow(canvas, {stage.x, H - 40}, 520, 0.5,
         {{{0, Color::rgb(0.75, 0.78, 0.8, 0.22)}, {1, Color::rgb(0.75, 0.78, 0.8, 0)}}});
    canvas.setFillColor(Color::rgb(0.85, 0.88, 0.9, 0.8));
    canvas.fill(Path::roundedRect({stage.x - 230, H - 46, 460, 9}, 4.5));
    for (double x : {stage.x - 380, stage.x + 380}) {
        glow(canvas, {x, 860}, 70, 1,
             {{{0, clanktide::PitTheme::orange().withAlpha(0.45)},
               {1, clanktide::PitTheme::orange().withAlpha(0)}}});
        canvas.setFillColor(clanktide::PitTheme::orange());
        canvas.fill(Path::roundedRect({x - 9, 852, 18, 16}, 4));
    }
    canvas.restore();
}

void paintLowWall(Canvas& canvas)
{
    const Rect wall{0, floorLine, W, lowWallTop - floorLine};
    canvas.save();
    canvas.clip(wall);
    canvas.drawLinearGradient(Gradient::between(graphite(-0.04), graphite(0.05)), {0, floorLine},
                              {0, lowWallTop});
    // Its coping: a steel lip catching the light bar.
    canvas.setFillColor(Color::rgb(0.42, 0.45, 0.48));
    canvas.fillRect({0, lowWallTop - 7, W, 7});
    canvas.setFillColor(Color::rgb(0, 0, 0, 0.4));
    canvas.fillRect({0, lowWallTop - 9, W, 2});
    // Hazard chevrons along its foot.
    canvas.clip(Rect{0, floorLine + 6, W, 16});
    canvas.setFillColor(Color::rgb(0.05, 0.05, 0.05));
    canvas.fillRect({0, floorLine + 6, W, 16});
    canvas.setFillColor(Color::rgb(0.78, 0.62, 0.12));
    for (double x = -40; x < W + 40; x += 36) {
        const Point stripe[] = {
            {x, floorLine + 6}, {x + 16, floorLine + 6}, {x + 32, floorLine + 22}, {x + 16, floorLine + 22}};
        canvas.fill(Path::polygon(stripe));
    }
    canvas.restore();
}

void paintFloor(Canvas& canvas)
{
    canvas.save();
    canvas.clip(Rect{0, 0, W, floorLine});
    canvas.drawLinearGradient(Gradient::between(graphite(-0.05), graphite(0.01)), {0, 0}, {0, floorLine});
    // Floor plates: seams running toward a vanishing point high above the stage, and cross seams
    // closing up toward the wall.
    const Point vanish{stage.x, 1500};
    canvas.setLineWidth(2);
    canvas.setStrokeColor(Color::rgb(0, 0, 0, 0.32));
    canvas.setFillColor(Color::rgb(0, 0, 0, 0.32));
    for (double x = -2400; x <= W + 2400; x += 220) {
        Path seam;
        seam.moveTo({x, 0});
        seam.lineTo({x + (vanish.x - x) * floorLine / vanish.y, floorLine});
        canvas.stroke(seam);
    }
    for (int row = 1; row < 10; ++row) {
        const double y = floorLine * (1 - std::pow(1 - row / 10.0, 1.6));
        canvas.fillRect({0, y - 1, W, 2});
    }
    canvas.restore();
}

void paintStage(Canvas& canvas)
{
    // The pool of light on the floor.
    glow(canvas, stage, 620, ringY / ringX,
         {{{0, Color::rgb(0.7, 0.72, 0.74, 0.78)},
           {0.55, Color::rgb(0.45, 0.47, 0.49, 0.34)},
           {1, Color::rgb(0.3, 0.3, 0.3, 0)}}});

    // The hazard-taped ring: yellow and black slants inside an elliptic band.
    Path band = Path::ellipse({stage.x - ringX, stage.y - ringY, 2 * ringX, 2 * ringY});
    band.addEllipse(Rect{stage.x - ringX + tapeWidth, stage.y - ringY + tapeWidth * ringY / ringX,
                         2 * (ringX - tapeWidth), 2 * (ringY - tapeWidth * ringY / ringX)});
    canvas.save();
    canvas.clip(band, platform::geometry::FillRule::evenOdd);
    canvas.setFillColor(Color::rgb(0.07, 0.07, 0.07));
    canvas.fillRect({stage.x - ringX, stage.y - ringY, 2 * ringX, 2 * ringY});
    canvas.setFillColor(Color::rgb(0.86, 0.68, 0.13));
    for (double x = stage.x - ringX - 2 * ringY; x < stage.x + ringX; x += 40) {
        const Point stripe[] = {{x, stage.y - ringY},
                                {x + 20, stage.y - ringY},
                                {x + 20 + 2 * ringY, stage.y + ringY},
                                {x + 2 * ringY, stage.y + ringY}};
        canvas.fill(Path::polygon(stripe));
    }
    // Scuffed: the tape's far side lies in less light.
    canvas.drawLinearGradient({{{0, Color::rgb(0, 0, 0, 0)}, {1, Color::rgb(0, 0, 0, 0.45)}}},
                              {0, stage.y - ringY}, {0, stage.y + ringY});
    canvas.restore();

    // A thin orange inner line, the theme's one warm accent on the floor.
    canvas.setStrokeColor(clanktide::PitTheme::orange().withAlpha(0.55));
    canvas.setLineWidth(2.5);
    const double inner = ringX - tapeWidth - 12;
    canvas.stroke(Path::ellipse(
        {stage.x - inner, stage.y - inner * ringY / ringX, 2 * inner, 2 * inner * ringY / ringX}));
}

void paintGrime(Canvas& canvas)
{
    SplitMix64 random{grimeSeed};
    // Oil stains and scuffs on the floor, fewer on the walls.
    for (int i = 0; i < 260; ++i) {
        const double x = random.nextUnit() * W;
        const double y = random.nextUnit() * floorLine;
        const double r = 6 + 38 * std::pow(random.nextUnit(), 2.2);
        const double alpha = 0.03 + 0.06 * random.nextUnit();
        canvas.setFillColor(Color::rgb(0.02, 0.02, 0.015, alpha));
        canvas.fill(Path::ellipse({x - r, y - r * 0.35, 2 * r, 0.7 * r}));
    }
    for (int i = 0; i < 1400; ++i) {
        const double x = random.nextUnit() * W;
        const double y = random.nextUnit() * H;
        const double r = 0.6 + 1.6 * random.nextUnit();
        const bool light = random.nextUnit() < 0.35;
        canvas.setFillColor(light ? Color::rgb(1, 1, 1, 0.05) : Color::rgb(0, 0, 0, 0.18));
        canvas.fill(Path::circle({x, y}, r));
    }
    // Streaks running down the back wall.
    for (int i = 0; i < 70; ++i) {
        const double x = random.nextUnit() * W;
        const double top = lowWallTop + (H - lowWallTop) * (0.3 + 0.7 * random.nextUnit());
        const double length = 40 + 160 * random.nextUnit();
        canvas.save();
        canvas.clip(Rect{x, std::max(top - length, lowWallTop), 2 + 3 * random.nextUnit(), length});
        canvas.drawLinearGradient(
            Gradient::between(Color::rgb(0.03, 0.025, 0.02, 0), Color::rgb(0.03, 0.025, 0.02, 0.28)),
            {0, top - length}, {0, top});
        canvas.restore();
    }
}

void paintShade(Canvas& canvas)
{
    // The left third sinks into the dark, where the card's name sits.
    canvas.drawLinearGradient(
        {{{0, Color::rgb(0, 0, 0, 0.72)}, {0.22, Color::rgb(0, 0, 0, 0.55)}, {0.45, Color::rgb(0, 0, 0, 0)}}},
        {0, 0}, {W, 0});
    // A soft vignette at the top and bottom.
    canvas.drawLinearGradient({{{0, Color::rgb(0, 0, 0, 0.5)},
                                {0.25, Color::rgb(0, 0, 0, 0)},
                                {0.8, Color::rgb(0, 0, 0, 0)},
                                {1, Color::rgb(0, 0, 0, 0.45)}}},
                              {0, 0}, {0, H});
}

} // namespace

Bitmap paintBay()
{
    Bitmap pixels(static_cast<int>(W), static_cast<int>(H));
    Canvas canvas(pixels);
    canvas.setFillColor(graphite(0));
    canvas.fillRect({0, 0, W, H});
    paintBackWall(canvas);
    paintLowWall(canvas);
    paintFloor(canvas);
    paintStage(canvas);
    paintGrime(canvas);
    paintShade(canvas);
    return pixels;
}

} // namespace frontendart
