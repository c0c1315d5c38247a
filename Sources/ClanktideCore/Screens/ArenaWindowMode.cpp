/*
 * Turns launch settings and the screen's visible area into a window mode, a size and a frame, and
 * parses a checkpoint's size text. The functions keep no state and need no call order; resolve
 * gives a mode that contentSize and frame can take. Sides worked out from a screen go through
 * side(), so a tiny or non-finite screen still gives at least 1.
 */
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace clanktide::arena_window_mode {

namespace {

// The windowed frame's margin on every side, and the title bar's height on top of it.
constexpr double margin = 16;
constexpr double titleBar = 28;
constexpr Size compactLimit{960, 602};

// At least 1, with a side that is not finite counting as 1 (std::max would let NaN through).
double side(double value) { return std::isfinite(value) && value > 1 ? value : 1; }

// A whole decimal number: an optional leading "+", then what from_chars reads, to the end.
std::optional<double> number(std::string_view text)
{
    // from_chars takes no leading plus, so one is removed here: "+800" reads as 800, while "++800"
    // and a bare "+" give none.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<ArenaWindowMode> fromRawValue(std::string_view text)
{
    for (ArenaWindowMode mode : allCases)
        if (rawValue(mode) == text) return mode;
    return std::nullopt;
}

std::optional<ArenaWindowMode> resolve(bool /*savedWindowed*/, bool checkpoint,
                                       std::optional<std::string_view> override)
{
    if (!override) return checkpoint ? ArenaWindowMode::windowed : primaryLaunchMode;
    // An override outside a checkpoint run gives no mode at all; it does not fall back to the
    // overlay.
    if (!checkpoint) return std::nullopt;
    return fromRawValue(*override);
}

Size contentSize(ArenaWindowMode mode, Size available)
{
    if (mode == ArenaWindowMode::overlay) return {side(available.width), side(available.height)};
    return {side(available.width - 2 * margin), side(available.height - 2 * margin - titleBar)};
}

Size compactSize(Size available)
{
    // The limit is applied before side(), so an infinite width becomes 960, while NaN passes
    // through min and becomes 1.
    return {side(std::min(available.width - 2 * margin, compactLimit.width)),
            side(std::min(available.height - 2 * margin - titleBar, compactLimit.height))};
}

Rect frame(ArenaWindowMode mode, Rect visibleFrame)
{
    // The title bar is not taken off, as the frame includes it: 1000 × 700 gives a windowed frame
    // of 968 × 668, against a content size of 968 × 640.
    const Size size =
        mode == ArenaWindowMode::overlay
            ? Size{side(visibleFrame.size.width), side(visibleFrame.size.height)}
            : Size{side(visibleFrame.size.width - 2 * margin), side(visibleFrame.size.height - 2 * margin)};
    // Returned as it is, so the origin skips the midpoint arithmetic, which could round it.
    if (mode == ArenaWindowMode::overlay && size == visibleFrame.size) return visibleFrame;
    return {visibleFrame.midX() - size.width / 2, visibleFrame.midY() - size.height / 2, size.width,
            size.height};
}

std::optional<Size> checkpointSize(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The pieces are views into lower, which must stay alive and unchanged until both numbers are
    // read.
    std::vector<std::string_view> pieces;
    std::string_view rest = lower;
    while (!rest.empty()) {
        const size_t cut = rest.find('x');
        std::string_view piece = rest.substr(0, cut);
        if (!piece.empty()) pieces.push_back(piece);
        if (pieces.size() > 2 || cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.size() != 2) return std::nullopt;
    const auto width = number(pieces[0]), height = number(pieces[1]);
    // from_chars also reads "inf" and "nan", and NaN compares false with every bound, so the range
    // test alone would let it through.
    if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height)) return std::nullopt;
    if (*width < 640 || *width > 7680 || *height < 480 || *height > 4320) return std::nullopt;
    return Size{*width, *height};
}

} // namespace clanktide::arena_window_mode
