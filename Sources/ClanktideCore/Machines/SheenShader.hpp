#pragma once

#include "Platform/Scene/Shader.hpp"
#include "Platform/Scene/Uniform.hpp"

#include <memory>
#include <string_view>

// The faint cool highlight that slides over a machine's hull as it turns: a low dome lit from
// the direction in "u_light_x" and "u_light_y" (the arena light in the machine's own frame).
namespace clanktide::SheenShader {

struct Sheen {
    std::shared_ptr<platform::scene::Shader> shader;
    std::shared_ptr<platform::scene::Uniform> lightX;
    std::shared_ptr<platform::scene::Uniform> lightY;
};

// A new shader with its two uniforms at (-0.6, 0.8); one per surface layer, as the light is per
// machine.
Sheen make();

// The GLSL of the sheen.
std::string_view source();

} // namespace clanktide::SheenShader
