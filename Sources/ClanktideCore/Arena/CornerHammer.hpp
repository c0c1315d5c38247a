#pragma once

#include "ClanktideCore/Model/Geometry/Polygon.hpp"
#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"

#include <memory>

namespace clanktide {

class WorldLitPlate;

// A corner slam hammer: an arm on a hinge over a striped pad, whose head swings up towards the
// viewer (drawn as a longer, foreshortened head and a shadow that drifts off) and slams down onto
// the warning ellipse. The node stays at the world's origin; `layout` places the pivot.
class CornerHammer : public platform::scene::Node {
public:
    // Distance from the pivot to the head's centre at rest.
    static constexpr double reach = 70;

    CornerHammer();
    static std::shared_ptr<CornerHammer> make() { return std::make_shared<CornerHammer>(); }

    // Places the pivot and turns the arm towards the landing point; a pivot or heading that is
    // not finite changes nothing.
    void layout(platform::geometry::Point pivot, double heading);
    // Poses the swing for a phase of the 1.65 s strike cycle (in seconds) and blinks the warning
    // by the match time.
    void apply(double phase, double time);

    // One polygon: the head's hull in this node's (the world's) coordinates.
    PolygonList headMaterial() const;
    void headMaterial(PolygonList& into) const;
    static const Polygon& headPolygon();

    platform::geometry::Point pivot() const { return pivot_; }
    double heading() const { return heading_; }

    const std::shared_ptr<platform::scene::Node>& stripes() const { return stripes_; }
    const std::shared_ptr<platform::scene::Node>& arm() const { return arm_; }
    const std::shared_ptr<platform::scene::Node>& shaft() const { return shaft_; }
    const std::shared_ptr<platform::scene::Node>& head() const { return head_; }
    const std::shared_ptr<platform::scene::ShapeNode>& castShadow() const { return castShadow_; }
    const std::shared_ptr<platform::scene::ShapeNode>& landing() const { return landing_; }
    const std::shared_ptr<platform::scene::Node>& hinge() const { return hinge_; }

private:
    // The head's coordinates in this node's.
    platform::geometry::AffineTransform headToHammer() const;
    void buildPad();

    std::shared_ptr<platform::scene::Node> stripes_;
    std::shared_ptr<platform::scene::ShapeNode> landing_;
    std::shared_ptr<platform::scene::ShapeNode> castShadow_;
    std::shared_ptr<platform::scene::Node> arm_;
    std::shared_ptr<platform::scene::Node> shaft_;
    std::shared_ptr<platform::scene::Node> head_;
    std::shared_ptr<WorldLitPlate> headPlate_;
    std::shared_ptr<platform::scene::Node> hinge_;
    platform::geometry::Point pivot_{0, 0};
    double heading_ = 0;
};

} // namespace clanktide
