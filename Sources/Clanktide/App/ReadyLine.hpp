#pragma once

#include "Platform/Geometry/Rect.hpp"

#include <cstdint>
#include <string>

namespace clanktide::ready_line {

// A number in its shortest form that reads back the same ("16", "40.5").
std::string number(double value);
// "{{x, y}, {width, height}}".
std::string frame(platform::geometry::Rect rect);
// The launch's one announcement, without the newline.
std::string text(std::uint64_t windowNumber, platform::geometry::Rect frame, const std::string& title);

} // namespace clanktide::ready_line
