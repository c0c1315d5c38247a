/*
 * Measures a label's text on demand and places the resulting box around the node's origin.
 * `textBounds` keeps the measurement in mutable fields until a setter for text, face, size or
 * spacing clears `measured_`; `textOrigin` derives the alignment offset from it, and
 * `contentBounds` shifts the box by that offset. Changing the alignment therefore needs no new
 * measurement.
 */
#include "Platform/Scene/LabelNode.hpp"

#include "Platform/Graphics/Font.hpp"

#include <cmath>

namespace platform::scene {
namespace {

// The one place labels learn the size of their text from the graphics fonts.
geometry::Rect measureText(const std::string& fontName, double size, const std::string& text, double spacing)
{
    if (!std::isfinite(size) || size <= 0) return {};
    if (!std::isfinite(spacing)) spacing = 0;
    return graphics::Font::namedOrSystem(fontName, size).bounds(text, spacing);
}

} // namespace

geometry::Rect LabelNode::textBounds() const
{
    if (!measured_) {
        bounds_ = text_.empty() ? geometry::Rect{} : measureText(fontName_, fontSize_, text_, letterSpacing_);
        measured_ = true;
    }
    return bounds_;
}

geometry::Point LabelNode::textOrigin() const
{
    geometry::Rect b = textBounds();
    double x = 0, y = 0;
    switch (horizontal_) {
    case HorizontalAlignment::left:
        x = 0;
        break;
    case HorizontalAlignment::center:
        x = -b.width() / 2;
        break;
    case HorizontalAlignment::right:
        x = -b.width();
        break;
    }
    switch (vertical_) {
    case VerticalAlignment::baseline:
        y = 0;
        break;
    case VerticalAlignment::center:
        // Puts the middle of the box on the origin: with y from -8 to 24 the offset is -8, and the
        // placed box runs from -16 to 16.
        y = -(b.minY() + b.maxY()) / 2;
        break;
    case VerticalAlignment::top:
        y = -b.maxY();
        break;
    case VerticalAlignment::bottom:
        y = -b.minY();
        break;
    }
    return {x, y};
}

geometry::Rect LabelNode::contentBounds() const
{
    if (text_.empty()) return geometry::Rect::null();
    geometry::Point o = textOrigin();
    return textBounds().offsetBy(o.x, o.y);
}

} // namespace platform::scene
