/*
 * Finds the smallest boundary distance between placed shapes and a defender by measuring likely
 * near pairs first, so that the shrinking best rules out later ones. The pair that last improved
 * the result goes first, then the defender polygon with the smallest gap to all the shapes, then
 * the rest. Distances stay squared until the return.
 */
#include "ClanktideCore/Model/Combat/Sweep/Clearance.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace clanktide::sweep {

double Clearance::measure(const PlacedShapes& shapes, PlacedDefender& defender, double best)
{
    // Infinity stands for "none known" while squared, and turns back into DBL_MAX at the end.
    double best2 = best == DBL_MAX ? std::numeric_limits<double>::infinity() : best * best;
    const auto farther = [&](const PolygonBound& a, const PolygonBound& b) {
        const double gap = gapBetween(a, b);
        return gap * gap > best2;
    };
    // The index list never shrinks, so its storage is reused; the flags are cleared because
    // indexes from an earlier call describe other placements.
    indexes_.resize(std::max(indexes_.size(), shapes.polygons.size()));
    indexed_.assign(shapes.polygons.size(), 0);
    const auto measurePair = [&](std::size_t i, std::size_t j) {
        if (farther(shapes.bounds[i], defender.bound(j))) return;
        if (!indexed_[i]) {
            indexes_[i].build(shapes.polygons[i]);
            indexed_[i] = 1;
        }
        const Polygon& theirs = defender[j];
        const EdgeIndex& theirIndex = defender.index(j);
        const double before = best2;
        best2 = squaredVertexEdgeDistance(shapes.polygons[i], indexes_[i], theirs, theirIndex, best2);
        best2 = squaredVertexEdgeDistance(theirs, theirIndex, shapes.polygons[i], indexes_[i], best2);
        // Only a strict improvement moves the hint; a tie keeps the earlier pair.
        if (best2 < before) hint_ = {i, j};
    };
    // Copied because measurePair may overwrite hint_. The range check rejects the SIZE_MAX default
    // and a pair left from longer lists.
    const NearestPair first = hint_;
    const bool hinted = first.mine < shapes.polygons.size() && first.theirs < defender.size();
    if (hinted) measurePair(first.mine, first.theirs);
    // The nearest polygon first: the distance it gives rules most of the others out at once.
    gaps_.resize(defender.size());
    std::size_t nearest = 0;
    double nearestGap = DBL_MAX;
    for (std::size_t j = 0; j < defender.size(); ++j) {
        const double gap = gapBetween(shapes.all, defender.bound(j));
        gaps_[j] = gap;
        if (gap < nearestGap) {
            nearest = j;
            nearestGap = gap;
        }
    }
    const auto measureOthers = [&](std::size_t i, std::size_t j) {
        if (!hinted || i != first.mine || j != first.theirs) measurePair(i, j);
    };
    for (std::size_t i = 0; i < shapes.polygons.size(); ++i)
        measureOthers(i, nearest);
    for (std::size_t j = 0; j < defender.size() && best2 > 0; ++j) {
        // Polygons are skipped only when strictly farther: with best2 at 9, a gap of 3 is still
        // measured and a gap of 4 is not.
        if (j == nearest || gaps_[j] * gaps_[j] > best2) continue;
        for (std::size_t i = 0; i < shapes.polygons.size(); ++i)
            measureOthers(i, j);
    }
    return best2 == std::numeric_limits<double>::infinity() ? DBL_MAX : std::sqrt(best2);
}

} // namespace clanktide::sweep
