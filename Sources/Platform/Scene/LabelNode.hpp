#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/BlendMode.hpp"
#include "Platform/Scene/Node.hpp"

#include <memory>
#include <string>

namespace platform::scene {

enum class HorizontalAlignment { center, left, right };
enum class VerticalAlignment { baseline, center, top, bottom };

// One line of text in a named face, placed by its alignment: left-aligned text starts at the
// origin, baseline-aligned text sits on it. `letterSpacing` (points) is added after every
// character, as attributed text spaces its letters.
class LabelNode : public Node {
public:
    LabelNode() : Node(Kind::label) {}
    explicit LabelNode(std::string text) : Node(Kind::label), text_(std::move(text)) {}
    static std::shared_ptr<LabelNode> make(std::string text = {})
    {
        return std::make_shared<LabelNode>(std::move(text));
    }

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t), measured_ = false; }
    // A PostScript face name; an empty or unknown one uses the system face.
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string n) { fontName_ = std::move(n), measured_ = false; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double s) { fontSize_ = s, measured_ = false; }
    double letterSpacing() const { return letterSpacing_; }
    void setLetterSpacing(double s) { letterSpacing_ = s, measured_ = false; }
    graphics::Color fontColor() const { return fontColor_; }
    void setFontColor(graphics::Color c) { fontColor_ = c; }
    HorizontalAlignment horizontalAlignment() const { return horizontal_; }
    void setHorizontalAlignment(HorizontalAlignment a) { horizontal_ = a; }
    VerticalAlignment verticalAlignment() const { return vertical_; }
    void setVerticalAlignment(VerticalAlignment a) { vertical_ = a; }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m) { blendMode_ = m; }

    // The typographic box of the text, before alignment: x from 0 across the advance, y from the
    // descender (negative) to the ascender.
    geometry::Rect textBounds() const;
    // The text's offset from the origin that the alignment gives (where the baseline starts).
    geometry::Point textOrigin() const;
    // The typographic box placed by the alignment; null for an empty text.
    geometry::Rect contentBounds() const override;

protected:
    LabelNode(const LabelNode&) = default;
    NodePtr copySelf() const override { return NodePtr(new LabelNode(*this)); }

private:
    std::string text_;
    std::string fontName_;
    double fontSize_ = 32;
    double letterSpacing_ = 0;
    graphics::Color fontColor_ = graphics::Color::white();
    HorizontalAlignment horizontal_ = HorizontalAlignment::center;
    VerticalAlignment vertical_ = VerticalAlignment::baseline;
    BlendMode blendMode_ = BlendMode::alpha;

    mutable bool measured_ = false;
    mutable geometry::Rect bounds_;
};

} // namespace platform::scene
