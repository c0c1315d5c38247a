#pragma once

#include "ClanktideCore/Model/Combat/Sweep/EdgeBox.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace clanktide::sweep {

// From q to the segment a→b, squared; a zero-length segment is its point. A projection that falls
// off either end is clamped without dividing: the quotient would round to the same end.
inline double squaredSegmentDistance(platform::geometry::Point q, platform::geometry::Point a,
                                     platform::geometry::Point b)
{
    const platform::geometry::Vector e = b - a;
    const double length2 = e.dot(e);
    const auto squared = [](platform::geometry::Vector v) { return v.dx * v.dx + v.dy * v.dy; };
    if (length2 == 0) return squared(q - a);
    const double along = (q - a).dot(e);
    double t = 1;
    if (along <= 0) {
        t = 0;
    } else if (!(along >= length2)) {
        t = std::min(along / length2, 1.0);
    }
    return squared(q - (a + e * t));
}

// A polygon's edges boxed for distance queries, each box grown by room for rounding far beyond any
// distance's error, so a box farther than the best so far proves its edges' distances are too. Runs of
// edges share a box, so a vertex near one side of a long outline skips the far runs at once. Rebuilt
// in place, it keeps its storage.
struct EdgeIndex {
    static constexpr std::size_t run = 8;
    // Around the whole polygon, edge i (from point i to the next), and edges run·k up to run·(k + 1).
    EdgeBox all{};
    std::vector<EdgeBox> edges, runs;

    void build(std::span<const platform::geometry::Point> polygon);
};

// The nearest vertex-to-edge distance one way, squared, when below `best` (else `best`): every
// vertex of `from` against every edge of `to`, with their indexes built for them. The same value as
// measuring every pair, whatever the indexes rule out.
double squaredVertexEdgeDistance(std::span<const platform::geometry::Point> from, const EdgeIndex& fromIndex,
                                 std::span<const platform::geometry::Point> to, const EdgeIndex& toIndex,
                                 double best);

} // namespace clanktide::sweep
