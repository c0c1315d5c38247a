#pragma once

#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"

#include <array>
#include <cstddef>

namespace clanktide {

// Where everything of the launcher panel goes, in the panel's flipped coordinates, as a pure
// function of the panel's size, its phase and which header buttons show. No width or height is
// ever negative: a tiny or broken panel size shrinks frames to nothing instead.
struct LauncherLayout {
    using Rect = platform::geometry::Rect;
    static constexpr std::size_t tileCount = 15;

    struct Input {
        platform::geometry::Size panel;
        bool launcher = true;
        bool quitHidden = false;
        bool vorkaHidden = false;
        bool controlsHidden = false;
        bool secondaryHidden = false;
        bool onlineHidden = false;
    };

    double margin = 0;
    double rosterWidth = 0;
    Rect brand, quit, vorka, controls, secondary, online;
    Rect primary;
    Rect card, ability, detail;
    double abilitySize = 17;
    // The launcher's roster column and right-column rows.
    Rect rosterHeading, count, hint, scroll;
    double rosterHeadingSize = 19;
    Rect specialKey, matchLabel, displayLabel;
    std::array<Rect, 2> formats;
    std::array<Rect, 3> modes;
    // The grid inside the scroll view, from the scroll view's content size.
    int columns = 3;
    Rect grid;
    std::array<Rect, tileCount> tiles;

    static LauncherLayout compute(const Input& input);
    // The grid part alone, for a scroll view whose content is `content` large.
    void placeGrid(platform::geometry::Size content);
};

} // namespace clanktide
