#pragma once

#include "Platform/Graphics/TextStyle.hpp"
#include "Platform/Shell/View.hpp"

#include <string>

namespace platform::shell {

// Static text laid out from the top of the frame with a 2-point inset at the left and right:
// one line cut with "…" at the tail, or wrapped onto at most `maximumLines` lines. Missing glyphs
// ("—", "·", arrows, "↵") come from the system's fallback faces.
class Label : public View {
public:
    static constexpr double inset = 2;

    explicit Label(geometry::Rect frame = {});
    Label(const std::string& text, geometry::Rect frame = {});

    const std::string& text() const { return text_; }
    // The same text again marks nothing dirty.
    void setText(const std::string& text);
    const graphics::Font& font() const { return style_.font; }
    void setFont(const graphics::Font& font);
    graphics::Color textColor() const { return style_.color; }
    void setTextColor(graphics::Color color);
    graphics::TextAlignment alignment() const { return style_.alignment; }
    void setAlignment(graphics::TextAlignment alignment);
    // Word wrap with at most this many lines (0: any); single line with tail truncation otherwise.
    void setWraps(bool wraps, int maximumLines = 0);
    bool wraps() const { return style_.lineBreak == graphics::LineBreak::wordWrap; }
    void setLetterSpacing(double spacing);
    const graphics::TextStyle& textStyle() const { return style_; }

    // The size the text needs within `width` points (insets included); unbounded width when 0.
    geometry::Size fittingSize(double width = 0) const;
    void sizeToFit();

    void draw(graphics::Canvas& canvas, geometry::Rect dirty) override;
    bool drawsContent() const override { return !text_.empty(); }
    AccessibilityInfo accessibility() const override;

private:
    std::string text_;
    graphics::TextStyle style_;
};

} // namespace platform::shell
