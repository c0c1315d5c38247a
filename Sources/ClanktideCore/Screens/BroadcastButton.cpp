/*
 * Works out a button's whole appearance as plain values, then paints them. look() collects the
 * button's current state and passes it to make, which touches no canvas; draw asks for a new look
 * each time, so no layout is stored that could go stale. Plate, outline, marker, highlight, image
 * and title are painted in that order, later ones over earlier ones.
 */
#include "ClanktideCore/Screens/BroadcastButton.hpp"

#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using platform::geometry::Path;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::graphics::Color;

BroadcastButtonLook BroadcastButtonLook::make(bool prominent, bool on, bool highlighted, bool enabled,
                                              Size size, std::optional<Size> imageSize, double lineHeight)
{
    double w = size.width, h = size.height;
    // Dims only the outline and the title; the plate, marker and highlight keep their strength on
    // a disabled button.
    double alpha = enabled ? 1 : disabledAlpha;
    BroadcastButtonLook look;
    // The panel colour stands for both on and off.
    look.plate = prominent ? PitTheme::orange() : BroadcastStyle::steel();
    if (highlighted) look.plate = look.plate.blended(pressedDarkening, Color::black());
    // One unit in on every side, with a floor of zero so a button smaller than 2 gets no negative
    // size.
    look.plateRect = {1, 1, std::max(w - 2, 0.0), std::max(h - 2, 0.0)};
    look.outline = (on ? PitTheme::orange() : BroadcastStyle::line()).withAlpha(alpha);
    if (on) look.marker = Rect(1, 1, 4, std::max(h - 2, 0.0));
    look.highlight = {2, 1, std::max(w - 4, 0.0), 1};
    look.highlightColor = Color::white().withAlpha(prominent ? 0.5 : 0.13);
    look.title = (prominent ? BroadcastStyle::ink() : BroadcastStyle::cream()).withAlpha(alpha);

    // An image with a zero side counts as none, which also keeps the division for k below away
    // from zero.
    bool hasImage = imageSize && imageSize->width > 0 && imageSize->height > 0;
    look.sideInset = (w <= 64 && !hasImage) ? 3 : 10;
    double start = look.sideInset;
    if (hasImage) {
        // The image is fitted into a square box at x 7, keeping its proportions. With h 40 the box
        // is 33, so a 64 × 32 image becomes 33 × 16.5 at y 11.75, and the title starts at 10 + 33
        // = 43.
        double side = std::max(std::min(h - 7, 38.0), 0.0);
        double k = side / std::max(imageSize->width, imageSize->height);
        double iw = imageSize->width * k, ih = imageSize->height * k;
        look.imageRect = Rect(7 + (side - iw) / 2, (h - ih) / 2, iw, ih);
        start += side;
    }
    double t = std::ceil(lineHeight);
    // Centred by the rounded-up line height alone; the 2 extra units lie below the text. Sides too
    // narrow for a title give width 0.
    look.titleRect = {start, (h - t) / 2, std::max(w - start - look.sideInset, 0.0), t + 2};
    return look;
}

BroadcastButton::BroadcastButton(Rect frame) : Button(frame, platform::shell::ButtonKind::custom)
{
    setFlipped(true);
}

void BroadcastButton::setProminent(bool prominent)
{
    if (prominent == prominent_) return;
    prominent_ = prominent;
    setNeedsDisplay();
}

void BroadcastButton::setTitle(const std::string& title)
{
    Button::setTitle(title);
    // Replaces any label set before, so a caller wanting a different label must set it after the
    // title.
    setAccessibilityLabel(Button::title());
}

BroadcastButtonLook BroadcastButton::look() const
{
    std::optional<Size> imageSize;
    // Leaving the size unset for an empty image is what keeps imageRect unset, and draw reads the
    // bitmap only when imageRect is set.
    if (!image().isEmpty()) imageSize = image().pointSize;
    return BroadcastButtonLook::make(prominent_, state() == platform::shell::ControlState::on,
                                     isHighlighted(), isEnabled(), bounds().size, imageSize,
                                     font().lineHeight());
}

void BroadcastButton::draw(platform::graphics::Canvas& canvas, Rect)
{
    BroadcastButtonLook l = look();
    Path plate = Path::roundedRect(l.plateRect, BroadcastButtonLook::cornerRadius);
    canvas.setFillColor(l.plate);
    canvas.fill(plate);
    canvas.setStrokeColor(l.outline);
    canvas.setLineWidth(1);
    canvas.stroke(plate);
    if (l.marker) {
        canvas.setFillColor(PitTheme::orange());
        canvas.fillRect(*l.marker);
    }
    canvas.setFillColor(l.highlightColor);
    canvas.fillRect(l.highlight);
    if (l.imageRect) {
        canvas.setInterpolation(platform::graphics::Interpolation::high);
        canvas.drawImage(*image().bitmap, *l.imageRect);
    }
    // Has to stay after the other painting, because an untitled button still needs its plate and
    // image.
    if (title().empty()) return;
    platform::graphics::TextStyle style;
    style.font = font();
    style.color = l.title;
    style.alignment = platform::graphics::TextAlignment::center;
    platform::graphics::drawText(canvas, title(), l.titleRect, style);
}

Path BroadcastButton::focusRingMask() const
{
    // The same inset and radius as plateRect, so the ring follows the plate's edge; change both
    // together.
    return Path::roundedRect(bounds().insetBy(1, 1), BroadcastButtonLook::cornerRadius);
}

} // namespace clanktide
