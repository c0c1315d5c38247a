/*
 * Draws a check box and its title from the button's state at the moment of painting. One square,
 * worked out from the bounds, anchors the plate, the tick, the title and the focus ring, so moving
 * it moves all four together.
 */
#include "ClanktideCore/Screens/GarageCheckBox.hpp"

#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"

#include <algorithm>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::shell::ControlState;

GarageCheckBox::GarageCheckBox(const std::string& title)
    : Button(title, platform::shell::ButtonKind::checkBox)
{
    setFont(PitTheme::font(14, platform::graphics::FontWeight::regular));
    setContentTintColor(BroadcastStyle::cream());
    setCursor(platform::shell::Cursor::pointingHand);
}

Rect GarageCheckBox::box() const
{
    // Stands 2 in from the left and centred in height: in a view 28 high the 16-unit square starts
    // at y = 6.
    const Rect b = bounds();
    return {b.minX() + 2, b.minY() + (b.height() - boxSize) / 2, boxSize, boxSize};
}

void GarageCheckBox::draw(platform::graphics::Canvas& canvas, Rect)
{
    const bool on = state() == ControlState::on;
    // One factor dims the plate, outline, tick and title alike when the control is disabled.
    const double alpha = isEnabled() ? 1 : 0.35;
    const Rect square = box();
    // Half a unit in, so the 1-wide outline stays inside the square instead of straddling its
    // edge.
    const Path plate = Path::roundedRect(square.insetBy(0.5, 0.5), 3);
    auto fill = on ? PitTheme::orange() : BroadcastStyle::steel();
    // Darkens the three colour channels and keeps the alpha, which the next step replaces with the
    // enabled or disabled value.
    if (isHighlighted()) fill = {fill.red * 0.82, fill.green * 0.82, fill.blue * 0.82, fill.alpha};
    canvas.setFillColor(fill.withAlpha(alpha));
    canvas.fill(plate);
    canvas.setStrokeColor((on ? PitTheme::orange() : BroadcastStyle::line()).withAlpha(alpha));
    canvas.setLineWidth(1);
    canvas.stroke(plate);
    if (on) {
        // Flipped: y grows downwards.
        auto at = [&](double fx, double fy) {
            // Takes fractions of the square from its top left: fy = 0.50 is 8 down out of 16. On a
            // canvas that is not flipped it counts down from maxY, so the tick stays upright.
            return Point{square.minX() + fx * boxSize,
                         canvas.isFlipped() ? square.minY() + fy * boxSize : square.maxY() - fy * boxSize};
        };
        Path tick;
        tick.moveTo(at(0.24, 0.50));
        tick.lineTo(at(0.43, 0.69));
        tick.lineTo(at(0.77, 0.31));
        canvas.setStrokeColor(BroadcastStyle::ink().withAlpha(alpha));
        canvas.setLineWidth(2);
        canvas.setLineCap(platform::graphics::LineCap::round);
        canvas.setLineJoin(platform::graphics::LineJoin::round);
        canvas.stroke(tick);
    }
    if (title().empty()) return;
    const Rect b = bounds();
    // With bounds from x = 0 the title starts at 2 + 16 + 8 = 26; its width below stops at zero in
    // a narrower view.
    const double left = square.maxX() + 8;
    platform::graphics::TextStyle style;
    style.font = font();
    style.color = contentTintColor().value_or(BroadcastStyle::cream()).withAlpha(alpha);
    const double lineHeight = font().lineHeight();
    platform::graphics::drawText(
        canvas, title(), {left, b.midY() - lineHeight / 2, std::max(b.maxX() - left, 0.0), lineHeight},
        style);
}

// Rings the square without the title, with the plate's corner radius.
Path GarageCheckBox::focusRingMask() const { return Path::roundedRect(box(), 3); }

} // namespace clanktide
