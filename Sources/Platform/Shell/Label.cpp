/*
 * Shows static text by handing the stored string and `style_` to the graphics text functions.
 * Measuring and drawing share that style and the same inset, so the two agree on the room the text
 * needs. The setters return early on an unchanged value and otherwise ask for a redraw; they don't
 * resize the frame, so call `sizeToFit` afterwards where the size should follow.
 */
#include "Platform/Shell/Label.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Shell/Appearance.hpp"

#include <cmath>

namespace platform::shell {

using geometry::Rect;
using geometry::Size;

Label::Label(Rect frame) : View(frame)
{
    style_.font = Appearance::systemFont(13);
    style_.color = Appearance::textColor();
}

Label::Label(const std::string& text, Rect frame) : Label(frame) { text_ = text; }

void Label::setText(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    setNeedsDisplay();
    accessibilityChanged();
}

void Label::setFont(const graphics::Font& font)
{
    if (font == style_.font) return;
    style_.font = font;
    setNeedsDisplay();
}

void Label::setTextColor(graphics::Color color)
{
    if (color == style_.color) return;
    style_.color = color;
    setNeedsDisplay();
}

void Label::setAlignment(graphics::TextAlignment alignment)
{
    if (alignment == style_.alignment) return;
    style_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setWraps(bool wraps, int maximumLines)
{
    auto mode = wraps ? graphics::LineBreak::wordWrap : graphics::LineBreak::truncateTail;
    if (mode == style_.lineBreak && maximumLines == style_.maximumLines) return;
    style_.lineBreak = mode;
    style_.maximumLines = maximumLines;
    setNeedsDisplay();
}

void Label::setLetterSpacing(double spacing)
{
    if (spacing == style_.letterSpacing) return;
    style_.letterSpacing = spacing;
    setNeedsDisplay();
}

Size Label::fittingSize(double width) const
{
    double available = width > 0 ? width - 2 * inset : 1e9;
    Size text = graphics::measureText(text_, available, style_);
    // Rounding up keeps the frame from falling a fraction short: text 40.3 wide becomes 44.3 with
    // both insets, then 45. The line height is the minimum, so an empty label keeps one line's
    // height.
    return {std::ceil(text.width + 2 * inset), std::ceil(std::max(text.height, style_.font.lineHeight()))};
}

void Label::sizeToFit()
{
    // A wrapping label is measured within its current width; a single-line label ignores it.
    Size fit = fittingSize(wraps() ? frame().width() : 0);
    setFrameSize(fit);
}

void Label::draw(graphics::Canvas& canvas, Rect)
{
    Rect b = bounds();
    // The clamp keeps the width from going negative in a frame narrower than 4 points.
    Rect area(b.minX() + inset, b.minY(), std::max(0.0, b.width() - 2 * inset), b.height());
    graphics::drawText(canvas, text_, area, style_);
}

AccessibilityInfo Label::accessibility() const
{
    AccessibilityInfo info = View::accessibility();
    if (info.role == AccessibilityRole::unknown) info.role = AccessibilityRole::staticText;
    if (info.label.empty()) info.label = text_;
    if (info.value.empty()) info.value = text_;
    return info;
}

} // namespace platform::shell
