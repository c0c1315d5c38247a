/*
 * Draws a label's text into a bitmap of its own and reports which rectangle, in the label's
 * coordinates, that bitmap covers. A label with nothing to draw, or with an unusable size or
 * scale, gives an empty image.
 */
#include "Private/LabelRaster.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Scene/LabelNode.hpp"
#include "Private/ShapeRaster.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

LabelRaster rasteriseLabel(const scene::LabelNode& label, double scale)
{
    LabelRaster out;
    geometry::Rect box = label.contentBounds();
    if (label.text().empty() || box.isEmpty() || !(label.fontSize() > 0) || !std::isfinite(label.fontSize()))
        return out;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(scale > 0) || !std::isfinite(scale)) return out;
    // Glyphs overhang their typographic box (italics, accents); give them room.
    double pad = label.fontSize() * 0.2;
    geometry::Rect bounds = box.insetBy(-pad, -pad);
    double side = std::max(bounds.width(), bounds.height()) * scale;
    // Text too large for a bitmap loses sharpness, not extent: a side of twice maxRasterSide
    // halves the scale.
    if (side > maxRasterSide) scale *= maxRasterSide / side;
    int pw = std::max(1, int(std::ceil(bounds.width() * scale)));
    int ph = std::max(1, int(std::ceil(bounds.height() * scale)));
    // The bounds come from the rounded pixel size: 10.3 units at scale 2 need 21 pixels and so
    // cover 10.5 units, which keeps the text from being stretched.
    out.bounds = {bounds.origin, {pw / scale, ph / scale}};
    out.image = graphics::Bitmap(pw, ph);
    graphics::Canvas canvas(out.image);
    canvas.scale(scale, scale);
    canvas.translate(-bounds.origin.x, -bounds.origin.y);
    canvas.setFillColor(graphics::Color::white());
    auto font = graphics::Font::namedOrSystem(label.fontName(), label.fontSize());
    canvas.drawText(label.text(), label.textOrigin(), font, label.letterSpacing());
    return out;
}

} // namespace platform::render
