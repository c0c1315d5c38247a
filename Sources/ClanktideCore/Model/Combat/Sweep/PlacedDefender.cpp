/*
 * Keeps a defender's outline and the bounds derived from it, rebuilding them only when the
 * polygons or the slack change. Both setOutline overloads end in measure, which also resets the
 * per-polygon placement state.
 */
#include "ClanktideCore/Model/Combat/Sweep/PlacedDefender.hpp"

#include <bit>

namespace clanktide::sweep {

namespace {

bool sameBits(double a, double b)
{
    // Unlike ==, a NaN matches itself here, while 0.0 and −0.0 differ.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

void PlacedDefender::setOutline(std::span<const DamageMaterial> targets, double slack)
{
    // Polygons are compared index by index, so a mere reordering also counts as a change.
    bool same = sameBits(slack, slack_) && local_.size() == targets.size();
    for (std::size_t j = 0; same && j < targets.size(); ++j)
        same = local_[j] == targets[j].polygon;
    if (same) return;
    local_.resize(targets.size());
    for (std::size_t j = 0; j < targets.size(); ++j)
        local_[j] = targets[j].polygon;
    measure(slack);
}

void PlacedDefender::setOutline(const PolygonList& hulls, double slack)
{
    if (sameBits(slack, slack_) && local_ == hulls) return;
    local_ = hulls;
    measure(slack);
}

void PlacedDefender::measure(double slack)
{
    slack_ = slack;
    PolygonBound::ofEach(local_, slack_, localBounds_);
    // Needs localBounds_ already filled by the line before.
    localAll_ = PolygonBound::around(localBounds_);
    placed_.resize(local_.size());
    bounds_.resize(local_.size());
    indexes_.resize(local_.size());
    placedAt_.assign(local_.size(), 0);
    boundAt_.assign(local_.size(), 0);
    indexedAt_.assign(local_.size(), 0);
    sample_ = 0;
    placedByKnown_ = false;
}

const PolygonList& PlacedDefender::placeAll()
{
    // The subscript is called for its effect on placed_; its result is dropped.
    for (std::size_t j = 0; j < local_.size(); ++j)
        (*this)[j];
    return placed_;
}

} // namespace clanktide::sweep
