#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Shell/Control.hpp"
#include "Platform/Shell/Image.hpp"
#include "Platform/Shell/KeyEquivalent.hpp"

#include <optional>
#include <string>

namespace platform::shell {

enum class ButtonKind {
    custom,   // borderless; subclasses draw it (the base draws the title and image centred)
    push,     // the rounded push button of the standard look
    checkBox, // a box and its title; a click toggles the state before the action
};

enum class ControlState { off, on };

// A button: highlighted while pressed with the pointer inside, the action fires on release
// inside (or by its key equivalent, a click through `performClick`, or Space when focused).
class Button : public Control {
public:
    explicit Button(geometry::Rect frame = {}, ButtonKind kind = ButtonKind::custom);
    Button(const std::string& title, ButtonKind kind, geometry::Rect frame = {});

    ButtonKind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const graphics::Font& font() const { return font_; }
    void setFont(const graphics::Font& font);
    const Image& image() const { return image_; }
    void setImage(Image image);
    ControlState state() const { return state_; }
    void setState(ControlState state);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    const KeyEquivalent& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(KeyEquivalent key) { keyEquivalent_ = std::move(key); }
    // Kept for callers that tint symbol images; the standard kinds draw their title with it.
    std::optional<graphics::Color> contentTintColor() const { return tint_; }
    void setContentTintColor(std::optional<graphics::Color> tint);
    // Whether Tab and clicks can give it the keyboard (true by default).
    void setFocusable(bool focusable) { focusable_ = focusable; }

    // Highlights, toggles a check box and sends the action, as a click would.
    void performClick();

    void draw(graphics::Canvas& canvas, geometry::Rect dirty) override;
    bool drawsContent() const override { return true; }
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    bool performKeyEquivalent(const KeyEvent& event) override;
    bool acceptsFirstResponder() const override { return focusable_ && isEnabled(); }
    bool becomesFirstResponderOnClick() const override { return false; }
    geometry::Path focusRingMask() const override;
    AccessibilityInfo accessibility() const override;
    bool accessibilityPerformPress() override;

protected:
    // The title and image centred in `rect`, in the title colour.
    void drawTitle(graphics::Canvas& canvas, geometry::Rect rect, graphics::Color color) const;

private:
    ButtonKind kind_;
    std::string title_;
    graphics::Font font_;
    Image image_;
    ControlState state_ = ControlState::off;
    bool highlighted_ = false;
    bool tracking_ = false;
    KeyEquivalent keyEquivalent_;
    std::optional<graphics::Color> tint_;
    bool focusable_ = true;
};

} // namespace platform::shell
