/*
 * Draws a launcher button by hand and keeps the state its look depends on. A change of the chosen
 * flag, the picture or the hover state only marks the view for redrawing; the next draw asks for a
 * fresh look and paints the body, then the title with any picture, then the arrow. The scaled
 * picture is kept between draws, since fitting it depends on both the tile's bounds and the
 * canvas's pixel density.
 */
#include "Clanktide/Launcher/PitButton.hpp"

#include "Clanktide/Launcher/PitInk.hpp"
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"

#include <algorithm>
#include <cmath>

namespace clanktide {

using namespace platform::geometry;
using namespace platform::graphics;
using platform::shell::Cursor;
using platform::shell::MouseEvent;

PitButton::PitButton(const std::string& title, Style style)
    : Button(title, platform::shell::ButtonKind::custom), style_(style)
{
    setAccessibilityLabel(title);
    setCursor(Cursor::pointingHand);
    setTracksHover(true, true);
}

void PitButton::setChosen(bool chosen)
{
    // An unchanged value asks for no redraw, so the same state can be set repeatedly at no cost.
    if (chosen_ == chosen) return;
    chosen_ = chosen;
    setNeedsDisplay();
}

void PitButton::setPicture(std::shared_ptr<const platform::shell::Image> picture)
{
    if (picture_ == picture) return;
    picture_ = std::move(picture);
    setNeedsDisplay();
}

PitButtonLook PitButton::look() const
{
    // Worked out anew on each call: the width decides a tile's title size, so a resized tile needs
    // no separate update.
    return PitButtonLook::of(style_, chosen_, isHot(), bounds().width());
}

bool PitButton::acceptsFirstResponder() const
{
    if (style_ == Style::tile && !chosen_) return false;
    return Button::acceptsFirstResponder();
}

Path PitButton::focusRingMask() const { return Path::roundedRect(bounds().insetBy(2, 2), 4); }

void PitButton::mouseEntered(const MouseEvent&)
{
    hover_ = true;
    setNeedsDisplay();
}

void PitButton::mouseExited(const MouseEvent&)
{
    hover_ = false;
    setNeedsDisplay();
}

Rect PitButton::pictureRect(Rect bounds, Size pictureSize)
{
    // Margins are 7 at the sides, 5 above and 22 below. A 100 by 90 tile leaves an area of 86 by
    // 63; a 200 by 200 picture is scaled by 0.315 to 63 by 63 and lands at (18.5, 5).
    Rect area(7, 5, std::max(bounds.width() - 14, 0.0), std::max(bounds.height() - 27, 8.0));
    // Written as negated tests so that NaN is caught along with zero and negative sizes, before
    // the divisions below.
    if (!(pictureSize.width > 0) || !(pictureSize.height > 0)) return Rect(area.midX(), area.midY(), 0, 0);
    double scale = std::min(area.width() / pictureSize.width, area.height() / pictureSize.height);
    Size fitted{pictureSize.width * scale, pictureSize.height * scale};
    return Rect(area.midX() - fitted.width / 2, area.midY() - fitted.height / 2, fitted.width, fitted.height);
}

const Bitmap& PitButton::scaledPicture(int width, int height)
{
    // One bitmap is kept, for the last pixel size asked for. The caller must have checked that
    // there is a picture.
    if (scaled_.source != picture_.get() || scaled_.width != width || scaled_.height != height) {
        Bitmap pixels(width, height);
        {
            // The inner block ends the canvas before its bitmap is moved into the cache.
            Canvas scaler(pixels);
            scaler.setInterpolation(Interpolation::high);
            scaler.drawImage(*picture_->bitmap, Rect(0, 0, width, height));
        }
        scaled_ = {picture_.get(), width, height, std::move(pixels)};
    }
    return scaled_.pixels;
}

void PitButton::draw(Canvas& canvas, Rect)
{
    Rect b = bounds();
    // The outline is centred on this edge, so its greatest width of 2 just reaches the bounds and
    // is not cut off.
    Rect r = b.insetBy(1, 1);
    if (!(r.width() > 0) || !(r.height() > 0)) return;
    PitButtonLook l = look();

    Path shape = Path::roundedRect(r, l.cornerRadius);
    canvas.setFillColor(l.fill);
    canvas.fill(shape);
    canvas.setStrokeColor(l.outline);
    canvas.setLineWidth(l.outlineWidth);
    canvas.stroke(shape);

    TextStyle text;
    text.font = l.titleFont;
    text.color = l.titleColor;
    text.alignment = TextAlignment::center;
    double textWidth = std::max(b.width() - 8, 0.0);

    if (l.titleAtBottom) {
        if (picture_ && !picture_->isEmpty()) {
            Rect place = pictureRect(b, picture_->pointSize);
            const AffineTransform t = canvas.transform();
            // The root of the determinant is the number of pixels per point. The absolute value
            // matters because a flipped view has a negative one: a = 2 and d = -2 give 2, so 63
            // points become 126 pixels.
            const double perPoint = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
            int width = int(std::lround(place.width() * perPoint));
            int height = int(std::lround(place.height() * perPoint));
            if (width > 0 && height > 0) {
                canvas.save();
                canvas.setInterpolation(Interpolation::high);
                canvas.drawImage(scaledPicture(width, height), place);
                canvas.restore();
            }
        }
        drawText(canvas, title(), Rect(4, b.height() - 21, textWidth, 21), text);
        if (l.checkMark) {
            Path check;
            check.moveTo({r.maxX() - 16, 9});
            check.lineTo({r.maxX() - 13, 12});
            check.lineTo({r.maxX() - 8, 6});
            canvas.setStrokeColor(PitInk::orange());
            canvas.setLineWidth(1.7);
            canvas.setLineCap(LineCap::round);
            canvas.setLineJoin(LineJoin::round);
            canvas.stroke(check);
        }
    } else {
        const Font& font = l.titleFont;
        // Centres the line by its font metrics, then lifts it one point. Height 40, ascender 16
        // and descender -4 give y = 9.
        double y = (b.height() - font.ascender() + font.descender()) / 2 - 1;
        drawText(canvas, title(), Rect(4, y, textWidth, std::max(b.height() - y, 0.0)), text);
    }

    // Painted last, so the arrow stays on top of a long title.
    if (l.arrow) {
        double x0 = r.maxX() - 23;
        double y = r.midY();
        Path arrow;
        arrow.moveTo({x0 - 8, y});
        arrow.lineTo({x0 + 6, y});
        arrow.moveTo({x0, y - 6});
        arrow.lineTo({x0 + 6, y});
        arrow.lineTo({x0, y + 6});
        canvas.setStrokeColor(PitInk::base());
        canvas.setLineWidth(2);
        canvas.setLineCap(LineCap::round);
        canvas.setLineJoin(LineJoin::round);
        canvas.stroke(arrow);
    }
}

} // namespace clanktide
