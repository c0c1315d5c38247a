/*
 * Builds a shader that lights a slightly domed surface from a direction held in two uniforms, and
 * returns those uniforms so the caller can steer the highlight.
 */
#include "ClanktideCore/Machines/SheenShader.hpp"

#include <string>

namespace clanktide::SheenShader {

using platform::scene::Shader;
using platform::scene::Uniform;

namespace {

// Premultiplied, and faded with the machine.
constexpr std::string_view glsl = R"(
uniform float u_light_x;
uniform float u_light_y;

void main()
{
    vec2 p = v_tex_coord - vec2(0.5, 0.5);
    vec3 n = normalize(vec3(-0.70 * p.x, -0.55 * p.y, 1.0));
    vec3 l = normalize(vec3(u_light_x, u_light_y, 0.85));
    vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
    float specular = pow(max(0.0, dot(n, h)), 34.0);
    float broad = max(0.0, dot(n, l));
    float a = (0.16 * specular + 0.025 * broad) * u_alpha;
    gl_FragColor = vec4(vec3(0.88, 0.93, 1.0) * a, a);
}
)";

} // namespace

std::string_view source() { return glsl; }

Sheen make()
{
    auto x = Uniform::makeFloat("u_light_x", float(-0.6));
    auto y = Uniform::makeFloat("u_light_y", float(0.8));
    // The list copies both pointers, so the handles moved out below are the uniforms the shader
    // reads; changing them needs no new shader.
    auto shader = Shader::make(std::string(glsl), {x, y});
    return {std::move(shader), std::move(x), std::move(y)};
}

} // namespace clanktide::SheenShader
