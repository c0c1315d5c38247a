#pragma once

#include "ClanktideCore/Model/Combat/Sweep/EdgeIndex.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Placement.hpp"
#include "ClanktideCore/Model/Combat/Sweep/PolygonBound.hpp"
#include "ClanktideCore/Model/Combat/Sweep/Turning.hpp"
#include "ClanktideCore/Model/Damage/DamageMaterial.hpp"
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"
#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "ClanktideCore/Model/Geometry/WeaponPose.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace clanktide::sweep {

// The defender's outline, placed polygon by polygon only when something comes near it. A polygon,
// its bound and its edge index are each worked out at most once per placement, and a placement the
// same bit for bit as the last keeps them all: a defender standing still is placed once per sweep,
// or not at all when the last sweep left it there.
class PlacedDefender {
public:
    // The outline to sweep against, in the defender's own frame, with the containment slack its bounds
    // are measured with (`PolygonBound::slackFor`). The same outline and slack as before keep their
    // bounds and placements.
    void setOutline(std::span<const DamageMaterial> targets, double slack);
    void setOutline(const PolygonList& hulls, double slack);

    // Where the polygons are placed from now on. Asked at every sample, so kept inline.
    void moveTo(const WeaponPose& at)
    {
        // Copied field by field: the pose was just stored that way, and a whole copy would read it
        // back in wider pieces than were stored, which stalls the sample.
        pose_.kind = at.kind;
        pose_.origin = at.origin;
        pose_.heading = at.heading;
        pose_.spin = at.spin;
        pose_.live = at.live;
        pose_.scale = at.scale;
        const std::array<std::uint64_t, 4> by{
            std::bit_cast<std::uint64_t>(at.origin.x), std::bit_cast<std::uint64_t>(at.origin.y),
            std::bit_cast<std::uint64_t>(at.heading), std::bit_cast<std::uint64_t>(at.scale)};
        if (placedByKnown_ && by == placedBy_) return;
        placedBy_ = by;
        placedByKnown_ = true;
        placement_ = Placement(at, turning_);
        ++sample_;
        all_ = placement_(localAll_);
    }
    const WeaponPose& pose() const { return pose_; }
    // The bound around the whole placed outline.
    const PolygonBound& all() const { return all_; }

    std::size_t size() const { return local_.size(); }
    // Polygon j, its bound and its edge index, as placed.
    const Polygon& operator[](std::size_t j)
    {
        if (placedAt_[j] != sample_) {
            placement_(local_[j], placed_[j]);
            placedAt_[j] = sample_;
        }
        return placed_[j];
    }
    const PolygonBound& bound(std::size_t j)
    {
        if (boundAt_[j] != sample_) {
            bounds_[j] = placement_(localBounds_[j]);
            boundAt_[j] = sample_;
        }
        return bounds_[j];
    }
    const EdgeIndex& index(std::size_t j)
    {
        if (indexedAt_[j] != sample_) {
            indexes_[j].build((*this)[j]);
            indexedAt_[j] = sample_;
        }
        return indexes_[j];
    }
    // Every polygon, as placed.
    const PolygonList& placeAll();

    // `ContactGeometry::contact` of a placed polygon with polygon j, skipping pairs too far apart to
    // touch (and placing nothing for them).
    std::optional<platform::geometry::Point> contact(const Polygon& polygon, const PolygonBound& bound,
                                                     std::size_t j)
    {
        if (!mayTouch(bound, this->bound(j))) return std::nullopt;
        return ContactGeometry::contact(polygon, (*this)[j]);
    }

private:
    void measure(double slack);

    PolygonList local_;
    // The slack the bounds were measured with; NaN before the first outline.
    double slack_ = std::numeric_limits<double>::quiet_NaN();
    std::vector<PolygonBound> localBounds_;
    PolygonBound localAll_;
    PolygonList placed_;
    std::vector<PolygonBound> bounds_;
    std::vector<EdgeIndex> indexes_;
    // Which placement each polygon, bound and index was last worked out for; placements are counted
    // from 1, so 0 is none.
    std::vector<std::uint64_t> placedAt_, boundAt_, indexedAt_;
    std::uint64_t sample_ = 0;
    // The origin, heading and scale of the current placement, bit for bit.
    std::array<std::uint64_t, 4> placedBy_{};
    bool placedByKnown_ = false;
    Turning turning_;
    PolygonBound all_;
    Placement placement_{WeaponPose{}};
    WeaponPose pose_;
};

} // namespace clanktide::sweep
