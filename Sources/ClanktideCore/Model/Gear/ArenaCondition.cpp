#include "ClanktideCore/Model/Gear/ArenaCondition.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace clanktide {

namespace {

// Large enough for any real deadline, small enough to convert safely.
constexpr double longestShownSeconds = 999999999;

} // namespace

std::optional<std::string> ArenaCondition::label(double now) const
{
    // Only the first active condition shows; the order says which matters most to the driver.
    const std::pair<double, std::string_view> shown[] = {
        {reeled, "HOOKED"},    {off, "OFFLINE"},          {net, "TANGLED"},
        {reverse, "INVERTED"}, {cage, "CAGED"},           {oil, "SKIDDING"},
        {xp, "XP SLOW"},       {clutter, "FILE CLUTTER"}, {power, "OVERDRIVE"},
    };
    for (auto [deadline, word] : shown) {
        if (!(deadline > now)) continue;
        double seconds = std::min(std::ceil(deadline - now), longestShownSeconds);
        return std::string(word) + " " + std::to_string(static_cast<long>(seconds)) + "s";
    }
    return std::nullopt;
}

} // namespace clanktide
