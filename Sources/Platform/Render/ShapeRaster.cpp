/*
 * Turns a shape's path into a bitmap of coverage alone: fill in red, stroke in green and glow in
 * blue, so a change of colour needs no new raster. rasteriseShape pads the path's box for joins,
 * caps and glow, draws into it, blurs the stroke into the glow and trims the empty margin. An
 * empty coverage bitmap means there is nothing to draw. bucketedScale rounds scales so that small
 * changes of zoom can reuse a raster.
 */
#include "Private/ShapeRaster.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

using geometry::Rect;
using graphics::Canvas;
using graphics::Color;

namespace {

bool finite(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Cuts the raster down to its covered pixels and one transparent pixel around them: the room
// left for miter spikes is mostly empty, and every empty pixel still costs a fragment per frame.
void trimToCoverage(ShapeRaster& raster, double scale)
{
    const graphics::Bitmap& full = raster.coverage;
    int w = full.width(), h = full.height();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const graphics::Pixel* row = &full.at(0, y);
        for (int x = 0; x < w; ++x)
            if (row[x].r | row[x].g | row[x].b) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    // x1 is still -1 when no pixel was covered; the raster then becomes the empty result.
    if (x1 < 0) {
        raster = {};
        return;
    }
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, w - 1), y1 = std::min(y1 + 1, h - 1);
    if (x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1) return;
    graphics::Bitmap cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        std::copy_n(&full.at(x0, y), cut.width(), &cut.at(0, y - y0));
    // The bounds move by whole pixels turned back into path units: x0 = 6 at scale 2 shifts the
    // origin by 3. This needs the scale the bitmap was really drawn at.
    raster.bounds = {raster.bounds.origin.x + x0 / scale, raster.bounds.origin.y + y0 / scale,
                     cut.width() / scale, cut.height() / scale};
    raster.coverage = std::move(cut);
}

} // namespace

double bucketedScale(double deviceScale)
{
    if (!(deviceScale > 0) || !std::isfinite(deviceScale)) return 1;
    return std::exp2(std::ceil(std::log2(deviceScale) * 4 - 1e-9) / 4);
}

ShapeRaster rasteriseShape(const scene::ShapeNode& shape, double scale)
{
    ShapeRaster out;
    const auto& path = shape.path();
    // A fill shader counts even with a transparent fill colour, since it supplies the colour
    // itself.
    bool filled = shape.fillColor().alpha > 0 || shape.fillShader();
    bool stroked = shape.isStroked();
    Rect box = path.boundingBox();
    if (path.isEmpty() || box.isNull() || !finite(box) || !(filled || stroked)) return out;
    if (!(scale > 0) || !std::isfinite(scale)) return out;

    double width = shape.lineWidth();
    double glow = stroked ? std::max(shape.glowWidth(), 0.0) : 0.0;
    // Miter spikes reach past half the line width; beyond a few widths they are rare enough to clip.
    double joinReach =
        shape.lineJoin() == scene::LineJoin::miter ? std::clamp(shape.miterLimit(), 1.0, 4.0) : 1.0;
    double capReach = shape.lineCap() == scene::LineCap::square ? std::sqrt(2.0) : 1.0;
    double pad = stroked ? width / 2 * std::max(joinReach, capReach) : 0;
    // The blur below is given glow / 2, so this leaves three times that distance for the halo.
    pad += glow * 1.5;
    Rect bounds = box.insetBy(-pad, -pad);
    // One pixel of air so antialiased edges are not cut.
    double side = std::max(bounds.size.width, bounds.size.height) * scale + 2;
    // A raster that is too large is drawn coarser rather than refused. From here on the reduced
    // scale replaces the one passed in, also for the bounds and the trim.
    if (side > maxRasterSide) scale *= (maxRasterSide - 2) / side;
    bounds = bounds.insetBy(-1 / scale, -1 / scale);
    int pw = std::max(1, int(std::ceil(bounds.size.width * scale)));
    int ph = std::max(1, int(std::ceil(bounds.size.height * scale)));
    // Rounding up to whole pixels makes the bitmap slightly larger than the box, so the bounds are
    // taken from the pixel size to keep one pixel exactly 1 / scale wide.
    out.bounds = {bounds.origin, {pw / scale, ph / scale}};
    out.coverage = graphics::Bitmap(pw, ph);

    {
        Canvas canvas(out.coverage);
        canvas.setAntialiasing(shape.isAntialiased());
        canvas.scale(scale, scale);
        canvas.translate(-bounds.origin.x, -bounds.origin.y);
        // Each coverage in its own channel: additive blending keeps them apart.
        canvas.setBlendMode(graphics::BlendMode::plusLighter);
        if (filled) {
            canvas.setFillColor(Color::rgb(1, 0, 0));
            canvas.fill(path);
        }
        if (stroked) {
            canvas.setStrokeColor(Color::rgb(0, 1, 0));
            canvas.setLineWidth(width);
            canvas.setLineCap(shape.lineCap());
            canvas.setLineJoin(shape.lineJoin());
            canvas.setMiterLimit(shape.miterLimit());
            canvas.stroke(path);
        }
    }
    if (glow > 0) {
        graphics::Bitmap stroke(pw, ph);
        for (int i = 0, n = pw * ph; i < n; ++i) {
            auto g = out.coverage.data()[i].g;
            // Stroke coverage goes into all four channels, so the blurred alpha can be read back
            // as the glow.
            stroke.data()[i] = {g, g, g, g};
        }
        auto halo = graphics::gaussianBlur(stroke, glow * scale / 2);
        for (int i = 0, n = pw * ph; i < n; ++i)
            out.coverage.data()[i].b = halo.data()[i].a;
    }
    trimToCoverage(out, scale);
    return out;
}

} // namespace platform::render
