#pragma once

#include "ClanktideCore/Model/Combat/Sweep/EdgeIndex.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PlacedDefender.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PlacedShapes.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clanktide::sweep {

// The room the sweep may advance by: the smallest distance between the boundaries of placed shapes
// and the defender's, taken vertex to edge both ways. Bounds and edge boxes rule most pairs out
// before any distance is taken, and none of that changes the value: it is the minimum over every
// vertex and edge, bit for bit. Its working lists are kept from call to call.
class Clearance {
public:
    // The clearance when below `best`, else `best`; DBL_MAX stands for "none known", and comes back
    // when there is nothing to measure. A `best` of 0 returns at once.
    double between(const PlacedShapes& shapes, PlacedDefender& defender, double best)
    {
        // Resting samples ask with no room at all, thousands of times a sweep.
        if (best == 0 || shapes.polygons.empty() || defender.size() == 0) return best;
        return measure(shapes, defender, best);
    }
    // Forgets the pair that gave the last clearance, for a new sweep.
    void restart() { hint_ = {}; }

private:
    double measure(const PlacedShapes& shapes, PlacedDefender& defender, double best);

    // The pair that gave the last clearance: from one sample to the next it is most often the nearest
    // again, and measured first it rules most of the others out at once.
    struct NearestPair {
        std::size_t mine = SIZE_MAX, theirs = SIZE_MAX;
    };
    NearestPair hint_;
    // The shapes' edge indexes, each built when first needed in a call.
    std::vector<EdgeIndex> indexes_;
    std::vector<char> indexed_;
    // The gap from all the shapes to each defender polygon.
    std::vector<double> gaps_;
};

} // namespace clanktide::sweep
