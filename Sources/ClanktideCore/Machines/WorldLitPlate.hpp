#pragma once

#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Scene/Node.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/Texture.hpp"

#include <memory>

namespace clanktide {

// A flat metal part: the brushed texture inside its outline, a relief-shaded face inside the
// surface path, and between the two a rim that is bright towards the light and dark away from
// it. The light stays at the upper left of the screen: owners call `updateLighting` after
// building and whenever the plate or an ancestor turns.
class WorldLitPlate : public platform::scene::Node {
public:
    WorldLitPlate(const platform::geometry::Path& path, const platform::geometry::Path& surfacePath,
                  platform::geometry::Rect bounds, std::shared_ptr<const platform::scene::Texture> texture,
                  double depth, MetalProfile profile);

    // Turns the face's shading and the rims to the plate's current world rotation.
    void updateLighting();
    // The same for a world rotation already known, with its cosine and sine (owners relighting
    // many plates that share a rotation work them out once).
    void updateLighting(double worldRotation, double cosine, double sine);

    const std::shared_ptr<platform::scene::Shader>& surfaceShader() const { return surfaceShader_; }
    const std::shared_ptr<platform::scene::Uniform>& headingUniform() const { return headingUniform_; }
    const std::shared_ptr<platform::scene::ShapeNode>& lit() const { return lit_; }
    const std::shared_ptr<platform::scene::ShapeNode>& dark() const { return dark_; }
    double rim() const { return rim_; }
    double lightHeading() const { return lightHeading_; }

private:
    std::shared_ptr<platform::scene::Shader> surfaceShader_;
    std::shared_ptr<platform::scene::ShapeNode> lit_;
    std::shared_ptr<platform::scene::ShapeNode> dark_;
    std::shared_ptr<platform::scene::Uniform> headingUniform_;
    double rim_ = 0;
    double lightHeading_ = 0;
};

} // namespace clanktide
