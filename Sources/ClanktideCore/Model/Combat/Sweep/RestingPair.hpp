#pragma once

#include "ClanktideCore/Model/Combat/Sweep/PlacedDefender.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"

#include <cstddef>
#include <optional>

namespace clanktide::sweep {

// The pair of polygons last seen resting on each other: while the weapon is not live, overlap is all
// that counts, and from one sample to the next it rarely moves. A vertex of one inside the other
// proves the overlap more cheaply than clipping.
struct RestingPair {
    bool known = false;
    // The attacker's polygon and the defender's.
    std::size_t mine = 0, theirs = 0;

    // Remembers that polygon i of the attacker, `a`, touches polygon j of the defender, `b`.
    void rest(std::size_t i, std::size_t j, const Polygon& a, const Polygon& b);
    // Whether the pair still touches, the attacker's polygons and the defender as placed now.
    bool still(const PolygonList& polygons, PlacedDefender& defender);

private:
    void witness(const Polygon& a, const Polygon& b);

    std::optional<std::size_t> vertex_;
    bool vertexIsMine_ = true;
};

} // namespace clanktide::sweep
