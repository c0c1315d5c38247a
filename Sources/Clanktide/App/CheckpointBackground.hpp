#pragma once

#include <optional>
#include <string_view>

namespace clanktide {

// What stands behind the arena in a checkpoint run: nothing, a plain light or dark fill, or a
// checkerboard that shows where the arena is transparent.
enum class CheckpointBackground { clear, light, dark, checker };

namespace checkpoint_background {

constexpr std::string_view rawValue(CheckpointBackground background)
{
    switch (background) {
    case CheckpointBackground::clear:
        return "clear";
    case CheckpointBackground::light:
        return "light";
    case CheckpointBackground::dark:
        return "dark";
    case CheckpointBackground::checker:
        return "checker";
    }
    return "clear";
}

// Exact lower-case words only.
constexpr std::optional<CheckpointBackground> fromRawValue(std::string_view text)
{
    for (auto background : {CheckpointBackground::clear, CheckpointBackground::light,
                            CheckpointBackground::dark, CheckpointBackground::checker})
        if (rawValue(background) == text) return background;
    return std::nullopt;
}

} // namespace checkpoint_background

} // namespace clanktide
