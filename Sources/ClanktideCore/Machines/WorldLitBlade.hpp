#pragma once

#include "Platform/Geometry/Path.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <memory>

namespace clanktide {

// A blade or saw outline filled with relief-shaded steel. Reassigning the path (floor saws
// reshape their blades as they rise) keeps the shader's part size equal to the path's bounds.
class WorldLitBlade : public platform::scene::ShapeNode {
public:
    WorldLitBlade(const platform::geometry::Path& path, double detail);

    void setPath(platform::geometry::Path path) override;

    const std::shared_ptr<platform::scene::Uniform>& headingUniform() const { return headingUniform_; }

private:
    std::shared_ptr<platform::scene::Uniform> headingUniform_;
};

} // namespace clanktide
