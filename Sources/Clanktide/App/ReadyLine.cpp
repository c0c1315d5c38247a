/*
 * Builds the text of the launch's ready line: each coordinate goes through one number formatter,
 * the four are set into a nested-brace frame, and the title closes the line, so spaces in it
 * cannot run into another field.
 */
#include "Clanktide/App/ReadyLine.hpp"

#include <charconv>
#include <cmath>

namespace clanktide::ready_line {

std::string number(double value)
{
    if (!std::isfinite(value)) return "0";
    if (value == 0) value = 0; // no "-0"
    // The longest shortest-form double takes 24 characters, so 32 leave room.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string frame(platform::geometry::Rect rect)
{
    return "{{" + number(rect.origin.x) + ", " + number(rect.origin.y) + "}, {" + number(rect.size.width) +
           ", " + number(rect.size.height) + "}}";
}

std::string text(std::uint64_t windowNumber, platform::geometry::Rect rect, const std::string& title)
{
    return "CLANKTIDE_READY window=" + std::to_string(windowNumber) + " frame=" + frame(rect) +
           " title=" + title;
}

} // namespace clanktide::ready_line
