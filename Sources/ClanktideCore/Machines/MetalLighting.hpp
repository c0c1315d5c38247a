#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <memory>
#include <string_view>

namespace clanktide {

// The relief shape of a lit part, as the shader's "u_profile" reads it.
enum class MetalProfile { plate = 0, cylinder = 1, dome = 2 };

// The relief-lighting shader: a flat coloured part shaded as bevelled, crowned or domed metal,
// lit by lights fixed on screen while the part turns. Its "u_heading" must follow the part's
// world rotation.
namespace MetalLighting {

struct ReliefShader {
    std::shared_ptr<platform::scene::Shader> shader;
    std::shared_ptr<platform::scene::Uniform> heading;
};

// A new shader for a part of `size` points: uniforms "u_heading" (0), "u_partSize" (the size),
// "u_depth" (at least 0.5) and "u_profile", in that order. Every part gets its own, so size,
// depth, profile and heading stay per part.
ReliefShader shader(platform::geometry::Size size, double depth, MetalProfile profile);

// The GLSL of the relief shader.
std::string_view reliefSource();

} // namespace MetalLighting

} // namespace clanktide
