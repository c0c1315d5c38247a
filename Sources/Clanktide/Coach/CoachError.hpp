#pragma once

#include <string>

namespace clanktide {

// A failure of the coach link; `domain` is what the link's alert shows.
struct CoachError {
    int code = 1;
    std::string domain;
};

} // namespace clanktide
