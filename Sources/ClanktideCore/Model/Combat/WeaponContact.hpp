#pragma once

#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <optional>
#include <string>

namespace clanktide {

// One contact found in a step.
struct WeaponContact {
    // Arena position.
    platform::geometry::Point point;
    // When in the step it happened, 0…1.
    double fraction = 0;
    // Unit inward normal of the defender outline nearest the point; (0, 0) when there is none.
    platform::geometry::Vector normal;
    // The damage target hit and its component; absent for a hull contact.
    std::optional<std::string> materialID;
    std::optional<std::string> componentID;
    // Where the defender stood at `fraction`.
    std::optional<WeaponPose> defenderPose;

    friend bool operator==(const WeaponContact&, const WeaponContact&) = default;
};

} // namespace clanktide
