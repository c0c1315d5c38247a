#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform::graphics {

class Canvas;

enum class TextAlignment { left, center, right };
// How a line too long for its rectangle ends: cut with "…", or broken at spaces onto more lines.
enum class LineBreak { truncateTail, wordWrap };

// How a block of text is laid out in a rectangle, from the rectangle's top.
struct TextStyle {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::left;
    LineBreak lineBreak = LineBreak::truncateTail;
    // With word wrap, the most lines shown (0: any number); the last shown line ends in "…"
    // when text remains.
    int maximumLines = 0;
    double letterSpacing = 0;
};

// The lines a text takes in `width` points: hard line breaks kept, then wrapped or truncated.
std::vector<std::string> layoutLines(std::string_view text, double width, const TextStyle& style);

// The size the laid-out text covers: the widest line by the number of lines times the line height.
geometry::Size measureText(std::string_view text, double width, const TextStyle& style);

// Draws the text in `rect`, the first line's ascender at the rectangle's top: its max y on a y-up
// canvas, its min y on a flipped one. Lines below the rectangle's bottom are still drawn unless
// the canvas clips; callers size labels from `measureText`.
void drawText(Canvas& canvas, std::string_view text, geometry::Rect rect, const TextStyle& style);

} // namespace platform::graphics
