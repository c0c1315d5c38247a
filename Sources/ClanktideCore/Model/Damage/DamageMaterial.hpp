#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <optional>
#include <string>

namespace clanktide {

// One damage target of a combatant, in its local frame.
struct DamageMaterial {
    // What a contact reports: "<port>.aperture", a zone id, or "<machine>.body.<n>".
    std::string id;
    // None for plain body material.
    std::optional<std::string> componentID;
    Polygon polygon;

    friend bool operator==(const DamageMaterial&, const DamageMaterial&) = default;
};

} // namespace clanktide
