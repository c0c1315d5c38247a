#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/Node.hpp"

#include <cstdint>
#include <memory>

namespace clanktide {

// The spinning saw on the arena's right wall. Its position is the blade's centre; the scene turns
// `blade` every slice and reads the cutting hull, which turns with it.
class WallSaw : public platform::scene::Node {
public:
    // What the body answers to, as data: nothing simulates it.
    static constexpr std::uint32_t categoryBitMask = 8;
    static constexpr std::uint32_t collisionBitMask = 6;
    static constexpr std::uint32_t contactTestBitMask = 6;

    WallSaw();
    static std::shared_ptr<WallSaw> make() { return std::make_shared<WallSaw>(); }

    // Stands the saw against the right side of the playfield of an arena of that size, halfway
    // up; a size that is not finite changes nothing.
    void layout(platform::geometry::Size size);

    const std::shared_ptr<platform::scene::Node>& blade() const { return blade_; }
    double radius() const { return radius_; }

    // The disc (64 points) and then the twelve teeth, turned with the blade, in the parent's
    // (the world's) coordinates.
    PolygonList cuttingMaterial() const;
    void cuttingMaterial(PolygonList& into) const;

    static const Polygon& toothPolygon();
    static double toothRadius();

private:
    std::shared_ptr<platform::scene::Node> blade_;
    std::shared_ptr<platform::scene::Node> mount_;
    double radius_;
};

} // namespace clanktide
