#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/Node.hpp"

#include <memory>

namespace clanktide {

// A row of eight bright spikes on a black strip along a rail. It stays at its parent's (the
// world's) origin, so its children and its materials are in world coordinates.
class SpikeComb : public platform::scene::Node {
public:
    explicit SpikeComb(platform::geometry::Rect row);
    static std::shared_ptr<SpikeComb> make(platform::geometry::Rect row)
    {
        return std::make_shared<SpikeComb>(row);
    }

    // Rebuilds the comb for a rail strip; the same row again, or a row that is not finite,
    // changes nothing.
    void layout(platform::geometry::Rect row);

    platform::geometry::Rect row() const { return row_; }
    // The eight spike triangles.
    const PolygonList& cuttingMaterial() const { return cuttingMaterial_; }
    // One polygon: the strip under the spikes.
    const PolygonList& solidMaterial() const { return solidMaterial_; }

private:
    platform::geometry::Rect row_{0, 0, 0, 0};
    PolygonList cuttingMaterial_;
    PolygonList solidMaterial_;
};

} // namespace clanktide
