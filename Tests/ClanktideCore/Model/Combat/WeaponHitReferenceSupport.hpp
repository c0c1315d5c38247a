#pragma once

#include "ClanktideCore/Model/Combat/WeaponHit.hpp"

namespace clanktide::reference {

// The sweep exactly as specified, with no shortcuts: every sample places and tests everything. The
// real sweep must give the same contact, to the last bit.
std::optional<WeaponContact> referenceSweep(const WeaponPose& a, const WeaponPose& b, const WeaponPose& c,
                                            const WeaponPose& d, const std::vector<DamageMaterial>* targets,
                                            const PolygonList* attackerOcclusion);

} // namespace clanktide::reference
