#pragma once

#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

namespace clanktide::reference {

// From q to the segment a→b, projected and clamped the plain way.
double segmentDistance(platform::geometry::Point q, platform::geometry::Point a, platform::geometry::Point b);
// The smallest distance from a vertex of either polygon to an edge of the other, every pair measured.
double boundaryDistance(const Polygon& p, const Polygon& q);

// The sweep exactly as specified, with no shortcuts: every sample places and tests everything. The
// real sweep must give the same contact, to the last bit.
std::optional<WeaponContact> referenceSweep(const WeaponPose& a, const WeaponPose& b, const WeaponPose& c,
                                            const WeaponPose& d, const std::vector<DamageMaterial>* targets,
                                            const PolygonList* attackerOcclusion);

} // namespace clanktide::reference
