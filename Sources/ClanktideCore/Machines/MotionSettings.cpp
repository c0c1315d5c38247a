/*
 * Keeps one process-wide flag that starts from an environment variable and that the desktop's
 * preference may replace only where the variable gave no answer.
 */
#include "ClanktideCore/Machines/MotionSettings.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace clanktide {

namespace {

std::optional<bool> fromEnvironment()
{
    const char* raw = std::getenv("CLANKTIDE_REDUCE_MOTION");
    if (!raw) return std::nullopt;
    const std::string_view text = raw;
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

const std::optional<bool>& environmentChoice()
{
    // Parsed on first use and then kept, so changing the variable later has no effect.
    static const std::optional<bool> choice = fromEnvironment();
    return choice;
}

} // namespace

bool& MotionSettings::value()
{
    static bool reduce = environmentChoice().value_or(false);
    return reduce;
}

void MotionSettings::adoptSystemPreference(bool reduce)
{
    if (!decidedByEnvironment()) value() = reduce;
}

bool MotionSettings::decidedByEnvironment() { return environmentChoice().has_value(); }

} // namespace clanktide
