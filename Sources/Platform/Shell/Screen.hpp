#pragma once

#include "Platform/Geometry/Rect.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {

// One connected screen, read when asked (a value: it does not follow later changes). Frames are
// y-up points with the origin at the bottom-left of the primary screen.
struct Screen {
    std::string name;            // the output's name ("HDMI-1", ":99.0" under Xvfb)
    std::uint32_t number = 0;    // stable for the output, never 0; see `screenNumbers`
    geometry::Rect frame;        // the whole screen
    geometry::Rect visibleFrame; // without panels and docks
    double backingScale = 1;     // pixels per point
    double maximumFramesPerSecond = 60;

    friend bool operator==(const Screen&, const Screen&) = default;

    // The connected screens in the platform's order, the primary first. Empty without an
    // application or without screens.
    static std::vector<Screen> screens();
    // The key window's screen, else the primary one.
    static std::optional<Screen> main();
    static std::optional<Screen> primary();
    // The connected screen with this number.
    static std::optional<Screen> withNumber(std::uint32_t number);
};

// Screen numbers of outputs in list order: the FNV-1a (32-bit) hash of each name, 0 taken as 1,
// and a number already given to an earlier screen of the list moves to the next free one. So a
// screen keeps its number across launches and rearrangements unless a clashing name joins before it.
std::vector<std::uint32_t> screenNumbers(const std::vector<std::string>& names);

} // namespace platform::shell
