#pragma once

#include "ClanktideCore/Model/Catalog/BotPartSpec.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace clanktide {

// One piece of blocking debris as presentation sees it.
struct DebrisSnapshot {
    std::uint64_t id = 0;
    std::string componentID;
    PolygonList polygons;
    // 1 until the piece's last second, then fading to 0.
    double opacity = 1;
    BotPartMaterial material = BotPartMaterial::steel;
    std::optional<std::string> finishID;

    friend bool operator==(const DebrisSnapshot&, const DebrisSnapshot&) = default;
};

} // namespace clanktide
