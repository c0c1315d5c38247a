/*
 * Draws push buttons, check boxes and custom buttons and turns input into clicks. A mouse release
 * inside, the space bar, a key equivalent and an accessibility press all end in `performClick`,
 * which flips a check box and sends the action. Setters store a value and ask for a redraw; title
 * and state changes also notify accessibility. `draw` picks colours and shapes from the kind, the
 * enabled flag, the highlight and the state.
 */
#include "Platform/Shell/Button.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/TextStyle.hpp"
#include "Platform/Shell/Appearance.hpp"

#include <algorithm>

namespace platform::shell {

using geometry::Path;
using geometry::Point;
using geometry::Rect;
using graphics::Canvas;
using graphics::Color;

Button::Button(Rect frame, ButtonKind kind) : Control(frame), kind_(kind), font_(Appearance::systemFont(13))
{
    setCursor(kind == ButtonKind::custom ? Cursor::pointingHand : Cursor::arrow);
}

Button::Button(const std::string& title, ButtonKind kind, Rect frame) : Button(frame, kind)
{
    // Assigned directly rather than through `setTitle`, so construction triggers no redraw request
    // or accessibility notice.
    title_ = title;
}

void Button::setTitle(const std::string& title)
{
    // An unchanged title returns early, which spares a redraw and keeps accessibility clients from
    // hearing of a change that did not happen.
    if (title == title_) return;
    title_ = title;
    setNeedsDisplay();
    accessibilityChanged();
}

void Button::setFont(const graphics::Font& font)
{
    if (font == font_) return;
    font_ = font;
    setNeedsDisplay();
}

void Button::setImage(Image image)
{
    image_ = std::move(image);
    setNeedsDisplay();
}

void Button::setState(ControlState state)
{
    if (state == state_) return;
    state_ = state;
    setNeedsDisplay();
    accessibilityChanged();
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Button::setContentTintColor(std::optional<Color> tint)
{
    tint_ = tint;
    setNeedsDisplay();
}

void Button::performClick()
{
    if (!isEnabled()) return;
    // The action may drop the last outside reference to this button; the local pointer keeps it
    // alive until the call returns. The button must therefore be owned by a shared pointer when
    // clicked.
    auto keep = shared_from_this();
    // Flips before the action is sent, so the handler reads the new state. Any state other than
    // `on` becomes `on`.
    if (kind_ == ButtonKind::checkBox)
        setState(state_ == ControlState::on ? ControlState::off : ControlState::on);
    sendAction();
}

void Button::mouseDown(const MouseEvent& event)
{
    if (!isEnabled()) return;
    // Marks a press that began here while enabled; drags and releases without it are ignored.
    tracking_ = true;
    setHighlighted(bounds().contains(event.locationInView));
}

void Button::mouseDragged(const MouseEvent& event)
{
    if (!tracking_) return;
    // The highlight follows the pointer: dragging out clears it and dragging back in restores it,
    // as the press is still tracked.
    setHighlighted(bounds().contains(event.locationInView));
}

void Button::mouseUp(const MouseEvent& event)
{
    if (!tracking_) return;
    tracking_ = false;
    bool inside = bounds().contains(event.locationInView);
    setHighlighted(false);
    // Enabled is checked again because the button may have been disabled while the mouse was held.
    // Tracking and highlight are already cleared, so the action meets a button at rest.
    if (inside && isEnabled()) performClick();
}

void Button::keyDown(const KeyEvent& event)
{
    // The numeric pad flag is masked out, so it does not block the press, while any other modifier
    // sends the event on to `Control`.
    if (event.keyCode == KeyCode::space && (event.modifierFlags & ~numericPadModifier) == 0 && isEnabled()) {
        performClick();
        return;
    }
    Control::keyDown(event);
}

bool Button::performKeyEquivalent(const KeyEvent& event)
{
    // A hidden or disabled button does not claim its shortcut, leaving the event for others.
    if (isHidden() || !isEnabled()) return false;
    if (keyEquivalent_.matches(event)) {
        performClick();
        return true;
    }
    return Control::performKeyEquivalent(event);
}

Path Button::focusRingMask() const
{
    Rect b = bounds();
    if (kind_ == ButtonKind::checkBox) {
        double y = isFlipped() ? b.minY() + (b.height() - Appearance::checkBoxSize) / 2
                               : b.midY() - Appearance::checkBoxSize / 2;
        // The 2 point inset, the box size and the radius of 3 match the box painted in `draw`;
        // change them together or the ring will miss it. In a button 24 high the box starts 5
        // above `minY`.
        return Path::roundedRect({b.minX() + 2, y, Appearance::checkBoxSize, Appearance::checkBoxSize}, 3);
    }
    // Half the height caps the radius for low custom buttons: one 8 high gets 4 instead of 6.
    double r = kind_ == ButtonKind::push ? Appearance::pushButtonCornerRadius : std::min(6.0, b.height() / 2);
    return Path::roundedRect(b, r);
}

void Button::drawTitle(Canvas& canvas, Rect rect, Color color) const
{
    double imageWidth = 0;
    if (!image_.isEmpty()) {
        // Images shrink to the available height but are not enlarged, and the width keeps the
        // proportions: a 32 by 32 image in a rectangle 16 high is drawn 16 by 16.
        double h = std::min(rect.height(), image_.pointSize.height);
        double w = image_.pointSize.width * h / image_.pointSize.height;
        imageWidth = w + (title_.empty() ? 0 : 4);
        double textWidth = title_.empty() ? 0 : font_.advance(title_);
        // Centres image, gap and title as one group. In a rectangle from 0 to 100, an image 16
        // wide, the gap of 4 and a title 40 wide make 60, so the image starts at 20 and the text
        // at 40.
        double x = rect.midX() - (w + (title_.empty() ? 0 : 4) + textWidth) / 2;
        canvas.setInterpolation(graphics::Interpolation::high);
        canvas.drawImage(*image_.bitmap, {x, rect.midY() - h / 2, w, h});
        rect = {x + imageWidth, rect.minY(), rect.maxX() - x - imageWidth, rect.height()};
    }
    if (title_.empty()) return;
    graphics::TextStyle style;
    style.font = font_;
    style.color = color;
    // Beside an image the text rectangle runs on to the right edge, so centring the title in it
    // would pull it away from the image.
    style.alignment = imageWidth > 0 ? graphics::TextAlignment::left : graphics::TextAlignment::center;
    double lineHeight = font_.lineHeight();
    // `top` is the line's visual top edge, which is the smaller y on a flipped canvas and the
    // larger y otherwise.
    double top = canvas.isFlipped() ? rect.midY() - lineHeight / 2 : rect.midY() + lineHeight / 2;
    Rect line = canvas.isFlipped() ? Rect(rect.minX(), top, rect.width(), lineHeight)
                                   : Rect(rect.minX(), top - lineHeight, rect.width(), lineHeight);
    graphics::drawText(canvas, title_, line, style);
}

void Button::draw(Canvas& canvas, Rect)
{
    Rect b = bounds();
    // A tint applies just while enabled; a disabled button takes the grey text colour whatever its
    // tint.
    Color text = isEnabled() ? tint_.value_or(Appearance::textColor()) : Appearance::disabledTextColor();
    switch (kind_) {
    case ButtonKind::custom:
        drawTitle(canvas, b, text);
        break;
    case ButtonKind::push: {
        // The inset of half a point keeps the 1 point border, which straddles its path, inside the
        // bounds.
        Path shape = Path::roundedRect(b.insetBy(0.5, 0.5), Appearance::pushButtonCornerRadius);
        canvas.setFillColor(highlighted_ ? Appearance::controlPressedColor() : Appearance::controlColor());
        canvas.fill(shape);
        canvas.setStrokeColor(Appearance::controlBorderColor());
        canvas.setLineWidth(1);
        canvas.stroke(shape);
        drawTitle(canvas, b, text);
        break;
    }
    case ButtonKind::checkBox: {
        double size = Appearance::checkBoxSize;
        double y = b.minY() + (b.height() - size) / 2;
        Rect box(b.minX() + 2, y, size, size);
        bool on = state_ == ControlState::on;
        canvas.setFillColor(
            on ? Appearance::accentColor()
               : (highlighted_ ? Appearance::controlPressedColor() : Appearance::controlColor()));
        canvas.fill(Path::roundedRect(box, 3));
        if (on) {
            // A tick drawn in the box's own orientation.
            auto at = [&](double fx, double fy) {
                // Fractions count upwards from the box's visual bottom on either canvas. For `fy`
                // 0.30 and a 14 point box, the point lies 4.2 above `minY`, or 4.2 before `maxY`
                // when flipped.
                double yy = canvas.isFlipped() ? box.maxY() - fy * size : box.minY() + fy * size;
                return Point{box.minX() + fx * size, yy};
            };
            Path tick;
            tick.moveTo(at(0.22, 0.52));
            tick.lineTo(at(0.42, 0.30));
            tick.lineTo(at(0.78, 0.72));
            canvas.setStrokeColor(Color::white());
            canvas.setLineWidth(2);
            canvas.setLineCap(graphics::LineCap::round);
            canvas.setLineJoin(graphics::LineJoin::round);
            canvas.stroke(tick);
        }
        // The label starts 6 points after the box. In bounds 100 wide the box spans 2 to 16 and
        // the label 22 to 100; a very narrow button gets width 0 instead of a negative one.
        Rect label(box.maxX() + 6, b.minY(), std::max(0.0, b.maxX() - box.maxX() - 6), b.height());
        graphics::TextStyle style;
        style.font = font_;
        style.color = text;
        double lineHeight = font_.lineHeight();
        Rect line(label.minX(), label.midY() - lineHeight / 2, label.width(), lineHeight);
        graphics::drawText(canvas, title_, line, style);
        break;
    }
    }
}

AccessibilityInfo Button::accessibility() const
{
    AccessibilityInfo info = Control::accessibility();
    // The title, role and value below fill gaps; whatever `Control` already supplies is kept.
    if (info.label.empty()) info.label = title_;
    if (info.role == AccessibilityRole::unknown)
        info.role = kind_ == ButtonKind::checkBox ? AccessibilityRole::checkBox : AccessibilityRole::button;
    if (kind_ == ButtonKind::checkBox && info.value.empty())
        info.value.assign(1, state_ == ControlState::on ? '1' : '0');
    return info;
}

bool Button::accessibilityPerformPress()
{
    // False tells the caller that nothing was pressed.
    if (!isEnabled()) return false;
    performClick();
    return true;
}

} // namespace platform::shell
