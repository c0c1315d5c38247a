#pragma once

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "ClanktideCore/Model/Hazards/FloorSawState.hpp"

#include <array>
#include <cstdint>

namespace clanktide {

inline constexpr std::size_t floorSawCount = 4;

// How a machine's weapon strikes: the shortest time between two strikes, seconds, and what a
// strike's landing factor is multiplied by for its severity.
struct WeaponRhythm {
    double interval = 0;
    double severity = 0;
};
WeaponRhythm weaponRhythm(BotKind kind);
double strikeInterval(BotKind kind);

// The four floor saws' states at a reset: saw i starts from the seed mixed with (i + 1) times the
// golden-ratio odd constant, so the saws wait 3 … 8 s, each differently, before their first rise.
std::array<FloorSawState, floorSawCount> floorSawSchedules(std::uint64_t seed);

} // namespace clanktide
