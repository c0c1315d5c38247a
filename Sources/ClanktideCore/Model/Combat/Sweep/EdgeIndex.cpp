#include "ClanktideCore/Model/Combat/Sweep/EdgeIndex.hpp"

#include <cmath>

namespace clanktide::sweep {

using platform::geometry::Point;

void EdgeIndex::build(std::span<const Point> polygon)
{
    const std::size_t n = polygon.size();
    edges.resize(n);
    runs.resize((n + run - 1) / run);
    if (n == 0) return;
    const EdgeBox box = EdgeBox::around(polygon);
    const double room =
        1e-7 * (1 + std::abs(box.minX) + std::abs(box.maxX) + std::abs(box.minY) + std::abs(box.maxY));
    all = {box.minX - room, box.maxX + room, box.minY - room, box.maxY + room};
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = polygon[i], b = polygon[i + 1 == n ? 0 : i + 1];
        edges[i] = {std::min(a.x, b.x) - room, std::max(a.x, b.x) + room, std::min(a.y, b.y) - room,
                    std::max(a.y, b.y) + room};
        EdgeBox& r = runs[i / run];
        if (i % run == 0) {
            r = edges[i];
        } else {
            r = {std::min(r.minX, edges[i].minX), std::max(r.maxX, edges[i].maxX),
                 std::min(r.minY, edges[i].minY), std::max(r.maxY, edges[i].maxY)};
        }
    }
}

// Square roots keep their order, so the nearest is found without taking them, and the minimum does
// not depend on the order the edges are met in. A run of `from`'s edges holds its vertices in its
// box, so a run far from `to` passes over them all.
double squaredVertexEdgeDistance(std::span<const Point> from, const EdgeIndex& fromIndex,
                                 std::span<const Point> to, const EdgeIndex& toIndex, double best)
{
    const std::size_t n = to.size();
    if (n == 0) return best;
    for (std::size_t run = 0; run < fromIndex.runs.size(); ++run) {
        if (fromIndex.runs[run].squaredGap(toIndex.all) > best) continue;
        const std::size_t last = std::min(from.size(), (run + 1) * EdgeIndex::run);
        for (std::size_t v = run * EdgeIndex::run; v < last; ++v) {
            const Point q = from[v];
            if (toIndex.all.squaredGap(q) > best) continue;
            for (std::size_t r = 0; r < toIndex.runs.size(); ++r) {
                if (toIndex.runs[r].squaredGap(q) > best) continue;
                const std::size_t end = std::min(n, (r + 1) * EdgeIndex::run);
                for (std::size_t i = r * EdgeIndex::run; i < end; ++i) {
                    if (toIndex.edges[i].squaredGap(q) > best) continue;
                    best = std::min(best, squaredSegmentDistance(q, to[i], to[i + 1 == n ? 0 : i + 1]));
                }
            }
        }
    }
    return best;
}

} // namespace clanktide::sweep
