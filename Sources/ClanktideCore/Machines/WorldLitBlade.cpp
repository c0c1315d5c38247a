/*
 * Fills an outline with the relief shader and updates the shader's part size whenever the path is
 * replaced.
 */
#include "ClanktideCore/Machines/WorldLitBlade.hpp"

#include "ClanktideCore/Machines/MetalLighting.hpp"
#include "Platform/Scene/Shader.hpp"

namespace clanktide {

using platform::graphics::Color;

WorldLitBlade::WorldLitBlade(const platform::geometry::Path& path, double detail)
{
    // No shader is set yet, so this call only stores the path; the size is passed to the shader
    // below.
    setPath(path);
    auto relief = MetalLighting::shader(path.boundingBox().size, 0.45 * detail, MetalProfile::plate);
    headingUniform_ = relief.heading;
    setFillShader(relief.shader);
    setFillColor(Color::rgb(0.39, 0.42, 0.45));
    setStrokeColor(Color::grey(0.14, 0.8));
    setLineWidth(0.25 * detail);
    setAntialiased(true);
}

void WorldLitBlade::setPath(platform::geometry::Path path)
{
    ShapeNode::setPath(std::move(path));
    const auto& shader = fillShader();
    // An empty path has no useful bounds, so the last size stays.
    if (this->path().isEmpty() || !shader) return;
    if (auto size = shader->uniform("u_partSize")) {
        auto box = this->path().boundingBox().size;
        size->setVec2(box.width, box.height);
    }
}

} // namespace clanktide
