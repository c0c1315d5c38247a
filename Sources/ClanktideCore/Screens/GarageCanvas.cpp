/*
 * Paints flat decoration for two views straight from their bounds and fields. The dirty rectangle
 * goes unused, so each call repaints the whole of it, and later fills cover earlier ones where
 * they overlap.
 */
#include "ClanktideCore/Screens/GarageCanvas.hpp"

#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"

#include <algorithm>

namespace clanktide {

using platform::geometry::Rect;

void GarageCanvas::draw(platform::graphics::Canvas& canvas, Rect)
{
    const double W = bounds().width();
    const auto& line = BroadcastStyle::line();

    canvas.setFillColor(line);
    // The width stops at zero for a view under 48 wide. The accent comes second and is 3 high, so
    // it covers the start of this line.
    canvas.fillRect({24, dividerY, std::max(W - 48, 0.0), 1});
    canvas.setFillColor(PitTheme::orange());
    canvas.fillRect({24, dividerY, 84, 3});

    canvas.setFillColor(line.withAlpha(0.28));
    // Eight ticks, at y = 28, 33 and so on to 63, the last included by the <= test.
    for (double y = 28; y <= 63; y += 5)
        canvas.fillRect({W - 24, y, 8, 1});

    if (!heroFrame.isEmpty()) {
        // The 1-point ring just outside the frame, so the line stays crisp on whole pixels.
        canvas.setStrokeColor(line);
        canvas.setLineWidth(1);
        canvas.strokeRect(heroFrame.insetBy(-0.5, -0.5));
    }
    // An empty frame switches the rule off; GarageLayout gives one for the finishing bay.
    if (!specFrame.isEmpty()) {
        canvas.setFillColor(line.withAlpha(0.65));
        canvas.fillRect({specFrame.minX(), specFrame.minY(), 1, specFrame.height()});
    }
}

void GarageActionStrip::draw(platform::graphics::Canvas& canvas, Rect)
{
    const Rect b = bounds();
    canvas.setFillColor(BroadcastStyle::ink());
    canvas.fillRect(b);
    canvas.setFillColor(BroadcastStyle::line());
    // Comes after the fill, which would otherwise cover it.
    canvas.fillRect({0, 0, b.width(), 1});
}

} // namespace clanktide
