#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace clanktide {

// How the arena window stands on the screen: over the whole visible frame, or as a framed window
// inside it. Sizes are points; the rules are centred, so y-up and y-down give the same answers.
enum class ArenaWindowMode { overlay, windowed };

namespace arena_window_mode {

using platform::geometry::Rect;
using platform::geometry::Size;

inline constexpr std::array<ArenaWindowMode, 2> allCases{ArenaWindowMode::overlay, ArenaWindowMode::windowed};
// An ordinary launch always starts as an overlay.
inline constexpr ArenaWindowMode primaryLaunchMode = ArenaWindowMode::overlay;

constexpr std::string_view rawValue(ArenaWindowMode mode)
{
    return mode == ArenaWindowMode::windowed ? "windowed" : "overlay";
}
// Case-sensitive: "Windowed" is no mode.
std::optional<ArenaWindowMode> fromRawValue(std::string_view text);

// The mode a launch starts in. The saved windowed choice never decides it: without an override
// a checkpoint run is windowed and any other launch an overlay; an override counts only in a
// checkpoint run, and only as an exact raw word.
std::optional<ArenaWindowMode> resolve(bool savedWindowed, bool checkpoint,
                                       std::optional<std::string_view> override);

// The arena's content size for the screen's visible size: all of it as an overlay, less a
// 16-point margin at the sides and room for the title bar windowed. Each side is at least 1; a
// side that is not finite counts as 1.
Size contentSize(ArenaWindowMode mode, Size available);
// The windowed size the garage and the small launcher use: at most 960 × 602.
Size compactSize(Size available);
// The window's frame in the visible frame: all of it as an overlay, centred 16 points in windowed.
Rect frame(ArenaWindowMode mode, Rect visibleFrame);

// A checkpoint's "WIDTHxHEIGHT" (either case of x; empty pieces between xs are dropped): width
// 640…7680 and height 480…4320, each a whole finite decimal number. None for anything else.
std::optional<Size> checkpointSize(std::string_view text);

} // namespace arena_window_mode

} // namespace clanktide
