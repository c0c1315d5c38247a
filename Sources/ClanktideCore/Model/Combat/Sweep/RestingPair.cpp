/*
 * Keeps one touching pair and re-tests it, by a remembered vertex first and by clipping only when
 * that fails.
 */
#include "ClanktideCore/Model/Combat/Sweep/RestingPair.hpp"

#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

namespace clanktide::sweep {

void RestingPair::witness(const Polygon& a, const Polygon& b)
{
    // Crossing polygons may hold no vertex of each other; this then stays empty and `still` goes
    // straight to clipping.
    vertex_.reset();
    for (std::size_t k = 0; k < a.size() && !vertex_; ++k)
        if (ContactGeometry::contains(a[k], b)) vertex_ = k, vertexIsMine_ = true;
    for (std::size_t k = 0; k < b.size() && !vertex_; ++k)
        if (ContactGeometry::contains(b[k], a)) vertex_ = k, vertexIsMine_ = false;
}

void RestingPair::rest(std::size_t i, std::size_t j, const Polygon& a, const Polygon& b)
{
    known = true;
    mine = i;
    theirs = j;
    witness(a, b);
}

bool RestingPair::still(const PolygonList& polygons, PlacedDefender& defender)
{
    if (!known || mine >= polygons.size()) return false;
    const Polygon& a = polygons[mine];
    const Polygon& b = defender[theirs];
    if (vertex_) {
        const bool inside = vertexIsMine_ ? *vertex_ < a.size() && ContactGeometry::contains(a[*vertex_], b)
                                          : *vertex_ < b.size() && ContactGeometry::contains(b[*vertex_], a);
        if (inside) return true;
    }
    // A vertex that slid out does not prove the pair apart. On failure the pair stays known and is
    // tried again next call.
    if (!ContactGeometry::contact(a, b)) return false;
    witness(a, b);
    return true;
}

} // namespace clanktide::sweep
