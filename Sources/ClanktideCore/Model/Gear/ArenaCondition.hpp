#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <string>

namespace clanktide {

// One side's timed conditions. Times are match time in seconds; a condition holds while the match
// clock is below its deadline. All zero means nothing holds.
struct ArenaCondition {
    // From when the special gear may be used again.
    double ready = 0;
    double off = 0;
    double reverse = 0;
    double net = 0;
    double oil = 0;
    double power = 0;
    double clutter = 0;
    double cage = 0;
    double xp = 0;
    double reeled = 0;
    // Where the machine stood when a cage caught it.
    platform::geometry::Point cageOrigin;
    // The skid velocity kept while the machine slides.
    platform::geometry::Vector slip;
    double nextSmoke = 0;

    // The HUD's text for the most telling active condition at match time `now`, as "CAGED 2s";
    // nothing when none holds.
    std::optional<std::string> label(double now) const;

    friend bool operator==(const ArenaCondition&, const ArenaCondition&) = default;
};

} // namespace clanktide
