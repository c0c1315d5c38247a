#pragma once

#include <array>
#include <string_view>

namespace clanktide {

// The seventeen samples of the match sound ("Audio/<name>.wav"), in loading order. The synthesiser
// makes exactly these, and the build reads its list of outputs from this header.
inline constexpr std::array<std::string_view, 17> soundSampleNames{
    "drive", "gear",    "disk",    "flywheel", "jet",     "signal",  "linkage", "bite0", "bite1",
    "bite2", "hammer0", "hammer1", "hammer2",  "scrape0", "scrape1", "thud0",   "thud1"};

} // namespace clanktide
