/*
 * Lays out text as lines for a given width and then measures or draws them. `layoutLines` splits
 * the text at newlines and hands the pieces to `truncated` or `wrapParagraph`, which both judge a
 * line by `fits`. `measureText` and `drawText` call `layoutLines` themselves, so for the same
 * text, width and style they work from the same lines. Cuts are made at the byte offsets from
 * `characterStarts`, which keeps multi-byte UTF-8 characters whole.
 */
#include "Platform/Graphics/TextStyle.hpp"

#include "Platform/Graphics/Canvas.hpp"

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

constexpr std::string_view ellipsis = "…";

// The byte length of the UTF-8 sequence starting with `lead`.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    // A continuation or invalid byte counts as one, so a caller stepping by this length moves
    // forward on malformed text too.
    return 1;
}

// Byte offsets where characters start, and the end.
std::vector<size_t> characterStarts(std::string_view text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += sequenceLength(static_cast<unsigned char>(text[i])))
        starts.push_back(i);
    // With the end added, n characters give n + 1 offsets, and `substr(0, starts[k])` is the first
    // k characters. Empty text gives just {0}. A sequence cut short at the end steps past the
    // text, which ends the loop, and the last offset is still the real size.
    starts.push_back(text.size());
    return starts;
}

bool fits(std::string_view line, double width, const TextStyle& style)
{
    // The small tolerance lets a line fit a width that was computed from its own advance, despite
    // rounding.
    return style.font.advance(line, style.letterSpacing) <= width + 1e-9;
}

// The line when it fits (and nothing follows it), else the longest head of it that fits with "…"
// after it (just "…" when nothing does).
std::string truncated(std::string_view line, double width, const TextStyle& style, bool more = false)
{
    // `more` says that text follows this line, so the ellipsis is added even when the line itself
    // fits.
    if (!more && fits(line, width, style)) return std::string(line);
    std::vector<size_t> starts = characterStarts(line);
    size_t lo = 0, hi = starts.size() - 1;
    // Binary search over character counts: advances only grow with more characters.
    while (lo < hi) {
        // Rounding up keeps the search moving: with lo = 2 and hi = 3, mid is 3, while rounding
        // down would give 2 and `lo = mid` would loop forever. Five characters start with lo = 0,
        // hi = 5 and try 3 first. Zero characters is never tried, so a bare "…" comes back even
        // when it is wider than the width.
        size_t mid = (lo + hi + 1) / 2;
        std::string candidate(line.substr(0, starts[mid]));
        // Spaces before the ellipsis are dropped here and again for the result, so the string
        // measured is the string returned.
        while (!candidate.empty() && candidate.back() == ' ')
            candidate.pop_back();
        candidate += ellipsis;
        if (fits(candidate, width, style))
            lo = mid;
        else
            hi = mid - 1;
    }
    std::string head(line.substr(0, starts[lo]));
    while (!head.empty() && head.back() == ' ')
        head.pop_back();
    return head + std::string(ellipsis);
}

// Greedy word wrap of one paragraph; a word longer than the width is broken by characters.
void wrapParagraph(std::string_view paragraph, double width, const TextStyle& style,
                   std::vector<std::string>& out)
{
    // A blank line in the text still yields one empty line, which keeps its height in the layout.
    if (paragraph.empty()) {
        out.emplace_back();
        return;
    }
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
        size_t space = paragraph.find(' ', at);
        std::string_view word =
            paragraph.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
        at = space == std::string_view::npos ? paragraph.size() : space + 1;
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (fits(candidate, width, style)) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) out.push_back(std::move(line));
        // A moved-from string has no specified content, so it is cleared before reuse.
        line.clear();
        // A word wider than the line on its own goes character by character.
        std::vector<size_t> starts = characterStarts(word);
        size_t begin = 0;
        for (size_t i = 1; i < starts.size(); ++i) {
            // `i - 1 > begin` leaves at least one character on each piece, even when that
            // character is wider than the line. With equal advances and room for three, "abcdefgh"
            // fails at "abcd" and emits "abc", then fails at "defg" and emits "def".
            if (!fits(word.substr(starts[begin], starts[i] - starts[begin]), width, style) && i - 1 > begin) {
                out.emplace_back(word.substr(starts[begin], starts[i - 1] - starts[begin]));
                begin = i - 1;
            }
        }
        // The rest of the word, "gh" in that case, stays open so that the next word can join it. A
        // word that fits on its own arrives here whole.
        line = std::string(word.substr(starts[begin]));
    }
    out.push_back(std::move(line));
}

} // namespace

std::vector<std::string> layoutLines(std::string_view text, double width, const TextStyle& style)
{
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    // Zero and negative widths become 0, and infinite or NaN widths become 1e9, in effect
    // unlimited.
    if (!(width > 0) || !std::isfinite(width)) width = std::isfinite(width) ? 0 : 1e9;
    std::vector<std::string_view> paragraphs;
    // The loop runs at least once, so `paragraphs.front()` exists below. A newline at the very end
    // adds an empty last paragraph.
    for (size_t at = 0;;) {
        size_t end = text.find('\n', at);
        paragraphs.push_back(
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (style.lineBreak == LineBreak::truncateTail) {
        // A single-line label shows its first line.
        lines.push_back(truncated(paragraphs.front(), width, style));
        return lines;
    }
    for (std::string_view paragraph : paragraphs)
        wrapParagraph(paragraph, width, style, lines);
    // With a maximum of 2 and five lines laid out, the last three are dropped and the second is
    // cut again with `more` set, to make room for its "…".
    if (style.maximumLines > 0 && int(lines.size()) > style.maximumLines) {
        lines.resize(size_t(style.maximumLines));
        lines.back() = truncated(lines.back(), width, style, true);
    }
    return lines;
}

geometry::Size measureText(std::string_view text, double width, const TextStyle& style)
{
    std::vector<std::string> lines = layoutLines(text, width, style);
    double widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, style.font.advance(line, style.letterSpacing));
    // Empty text has no lines and measures 0 by 0. The widest line can exceed `width` when a
    // single character or the ellipsis does.
    return {widest, double(lines.size()) * style.font.lineHeight()};
}

void drawText(Canvas& canvas, std::string_view text, geometry::Rect rect, const TextStyle& style)
{
    if (rect.isNull()) return;
    std::vector<std::string> lines = layoutLines(text, rect.width(), style);
    if (lines.empty()) return;
    canvas.save();
    canvas.setFillColor(style.color);
    bool flipped = canvas.isFlipped();
    double lineHeight = style.font.lineHeight();
    double ascender = style.font.ascender();
    for (size_t i = 0; i < lines.size(); ++i) {
        double advance = style.font.advance(lines[i], style.letterSpacing);
        double x = rect.minX();
        if (style.alignment == TextAlignment::center) x = rect.midX() - advance / 2;
        if (style.alignment == TextAlignment::right) x = rect.maxX() - advance;
        // With ascender 12 and line height 16, the second line lies 28 below the top. In a
        // rectangle from y 0 to 100 that is y = 28 on a flipped canvas and y = 72 on a y-up one.
        double down = ascender + double(i) * lineHeight;
        double y = flipped ? rect.minY() + down : rect.maxY() - down;
        canvas.drawText(lines[i], {x, y}, style.font, style.letterSpacing);
    }
    canvas.restore();
}

} // namespace platform::graphics
