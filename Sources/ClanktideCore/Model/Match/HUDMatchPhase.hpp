#pragma once

#include <cstdint>

namespace clanktide {

// The phases of a match as the scene reports them to the HUD and the sound.
enum class HUDMatchPhase : std::uint8_t {
    countdown,
    fight,
    result,
};

} // namespace clanktide
