#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <memory>
#include <vector>

namespace clanktide {

// A steel barrel on a rail whose screw flights scroll endlessly along it, placed by the scene at a
// screw centre.
class RailScrew : public platform::scene::Node {
public:
    // Distance between two flights.
    static constexpr double pitch = 14;

    RailScrew();
    static std::shared_ptr<RailScrew> make() { return std::make_shared<RailScrew>(); }

    // Poses the flights for a match time in seconds: they slide right at 28 points a second and
    // step back one pitch every half second. A time that is not finite counts as 0.
    void apply(double time);

    // The ten flights, in order. Each keeps its path and slides by its x position, so a renderer
    // keeps its raster.
    const std::vector<std::shared_ptr<platform::scene::ShapeNode>>& ribs() const { return ribs_; }

    static platform::geometry::Rect barrelBounds();
    static const Polygon& barrelPolygon();
    // One polygon: the barrel at the screw's current position.
    PolygonList cuttingMaterial() const;
    void cuttingMaterial(PolygonList& into) const;

private:
    std::vector<std::shared_ptr<platform::scene::ShapeNode>> ribs_;
};

} // namespace clanktide
