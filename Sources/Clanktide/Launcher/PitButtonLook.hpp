#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

#include <cstdint>

namespace clanktide {

// The four looks of the launcher's buttons.
enum class PitButtonStyle : std::uint8_t { tile, choice, action, utility };

// How a launcher button draws for its style and state. "Hot" is hover or pressed.
struct PitButtonLook {
    platform::graphics::Color fill;
    platform::graphics::Color outline;
    double outlineWidth = 1;
    double cornerRadius = 4;
    platform::graphics::Font titleFont;
    platform::graphics::Color titleColor;
    // Tiles set their title in a strip along the bottom and may carry a picture.
    bool titleAtBottom = false;
    bool checkMark = false;
    bool arrow = false;

    // Tiles narrower than this take the small display face.
    static constexpr double wideTileWidth = 95;

    static PitButtonLook of(PitButtonStyle style, bool chosen, bool hot, double width);
};

} // namespace clanktide
