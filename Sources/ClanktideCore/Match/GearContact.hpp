#pragma once

#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Model/Combat/WeaponContact.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <optional>

namespace clanktide {

// The first contact of one convex probe with a machine's damage targets: what `targetContact`
// finds for it, with the targets of an undamaged machine built once and those whose bounding
// circle the probe's cannot reach left untested. `reach` bounds the probe around `centre`.
std::optional<WeaponContact> gearContact(const Match& m, const Polygon& probe,
                                         platform::geometry::Point centre, double reach, CombatantSlot slot);
// The same for the 64-gon `ContactGeometry::circle` makes of a circle, without making it anew.
std::optional<WeaponContact> circleContact(const Match& m, platform::geometry::Point centre, double radius,
                                           CombatantSlot slot);

} // namespace clanktide
