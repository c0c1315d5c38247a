#pragma once

#include <string>

namespace clanktide {

// In rising severity.
enum class WheelCondition { healthy, worn, jammed, detached };

// One drive wheel as seen from outside the systems state.
struct WheelDamageSnapshot {
    std::string id;
    // The dose of every wheel bin the wheel owns.
    double dose = 0;
    WheelCondition condition = WheelCondition::healthy;

    friend bool operator==(const WheelDamageSnapshot&, const WheelDamageSnapshot&) = default;
};

} // namespace clanktide
