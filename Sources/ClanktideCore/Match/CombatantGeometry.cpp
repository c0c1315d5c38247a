/*
 * Derives a combatant's contact shapes from its damage state in one pass and stamps them with a
 * new revision, so users can cache against that number and a cheap comparison tells whether the
 * shapes still fit a state.
 */
#include "ClanktideCore/Match/CombatantGeometry.hpp"

#include "ClanktideCore/Model/Damage/ComponentMaterial.hpp"

#include <atomic>

namespace clanktide {

void CombatantGeometry::refresh(const CombatantSystemsState& state)
{
    kind = state.kind;
    targets = ComponentMaterial::targets(state);
    targetRadius = ComponentMaterial::radius(targets);
    body = ComponentMaterial::body(state);
    occlusion = ComponentMaterial::occlusion(state);
    detached_ = state.detachedComponentIDs;
    portAttached_ = state.portAttached();
    // Drops the cached bound, since it was built around the previous targets.
    boundSlack_ = -1;
    // Unique across sides and matches, so a revision alone names what was derived from it.
    static std::atomic<std::uint64_t> refreshes{0};
    revision = ++refreshes;
}

bool CombatantGeometry::matches(const CombatantSystemsState& state) const
{
    // Revision 0 means nothing was ever derived, so default values cannot pass for a match.
    return revision != 0 && kind == state.kind && portAttached_ == state.portAttached() &&
           detached_ == state.detachedComponentIDs;
}

const sweep::PolygonBound& CombatantGeometry::targetBound(double slack) const
{
    // A changed slack rebuilds the bound from all targets; alternating between two slacks rebuilds
    // it each time.
    if (boundSlack_ != slack) {
        std::vector<sweep::PolygonBound> each;
        std::vector<Polygon> polygons;
        polygons.reserve(targets.size());
        for (const DamageMaterial& target : targets)
            polygons.push_back(target.polygon);
        sweep::PolygonBound::ofEach(polygons, slack, each);
        targetBound_ = sweep::PolygonBound::around(each);
        boundSlack_ = slack;
    }
    return targetBound_;
}

} // namespace clanktide
