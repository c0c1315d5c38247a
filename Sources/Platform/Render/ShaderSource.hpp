#pragma once

#include <string>
#include <string_view>

namespace platform::render {

// What a program draws: flat colour, a texture or a shape's coverage. Each kind gets a program of
// its own, so no fragment pays for another kind's texture reads.
enum class ProgramKind { color = 0, texture = 1, shape = 2 };

// What a node's fragment shader source may use. The source is GLSL 3.30 without a #version line;
// its `main` writes `gl_FragColor` (or `fragColor`), premultiplied:
//   vec2 v_tex_coord        0…1 across the sprite, or across a shape's path bounding box; y up
//   sampler2D u_texture     the sprite's texture (opaque white for shapes and untextured sprites)
//   vec4 v_color_mix        the node's colour, premultiplied and times its accumulated alpha
//   float u_alpha           the node's accumulated alpha
//   vec4 default_shading()  what the node draws without a shader (texture × colour, times the
//                           accumulated alpha), premultiplied
//   float u_time            seconds since the renderer started
// plus the node shader's own uniforms, declared by the source. For a shape the result is the
// fill: coverage and stroke are applied after it.
namespace shader_source {

inline constexpr int textureUnit = 0;
inline constexpr int coverageUnit = 1;
// A node shader's own texture uniforms take units from here on.
inline constexpr int firstUniformTextureUnit = 2;

// What a node vertex carries, in attribute order (see QuadBatch.hpp).
inline constexpr std::string_view vertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_sample;
layout(location = 2) in vec2 a_tex_coord;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_stroke;
layout(location = 5) in vec4 a_params;
out vec2 v_sample;
out vec2 v_tex_coord;
out vec4 v_color;
out vec4 v_stroke;
flat out vec4 v_params;
void main()
{
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_sample = a_sample;
    v_tex_coord = a_tex_coord;
    v_color = a_color;
    v_stroke = a_stroke;
    v_params = a_params;
}
)";

inline constexpr std::string_view fragmentVersion = "#version 330 core\n#define NODE_KIND ";

inline constexpr std::string_view fragmentPrelude = R"(
in vec2 v_sample;
in vec2 v_tex_coord;
in vec4 v_color;
in vec4 v_stroke;
flat in vec4 v_params;
uniform sampler2D u_texture;
uniform sampler2D u_coverage;
uniform float u_time;
uniform float u_mask_threshold;
out vec4 fragColor;
#define gl_FragColor fragColor
vec4 v_color_mix;
float u_alpha;
vec4 default_shading()
{
    float alpha = v_params.x;
#if NODE_KIND == 1
    vec4 t = texture(u_texture, v_sample);
    return vec4(mix(t.rgb, v_color.rgb * t.a, v_params.y), t.a) * alpha;
#else
    return vec4(v_color.rgb * v_color.a, v_color.a) * alpha;
#endif
}
#define main clanktide_node_main
#line 1
)";

inline constexpr std::string_view fragmentEpilogue = R"(
#undef main
void main()
{
    u_alpha = v_params.x;
    v_color_mix = vec4(v_color.rgb * v_color.a, v_color.a) * v_params.x;
    clanktide_node_main();
    vec4 c = fragColor;
#if NODE_KIND == 2
    vec4 coverage = texture(u_coverage, v_sample);
    vec4 stroke = vec4(v_stroke.rgb * v_stroke.a, v_stroke.a) * v_params.x;
    c = stroke * coverage.g + c * coverage.r * (1.0 - stroke.a * coverage.g);
    c += stroke * coverage.b * (1.0 - c.a);
#endif
    // Nothing to add: skipping the blend saves the pixel's read and write.
    if (c.a < u_mask_threshold || c == vec4(0.0)) discard;
    fragColor = c;
}
)";

inline constexpr std::string_view builtinBody = "void main() { fragColor = default_shading(); }\n";

inline std::string fragment(std::string_view body, ProgramKind kind)
{
    std::string out;
    out.reserve(fragmentPrelude.size() + body.size() + fragmentEpilogue.size() + 40);
    out += fragmentVersion;
    out += char('0' + static_cast<int>(kind));
    out += fragmentPrelude;
    out += body.empty() ? builtinBody : body;
    out += fragmentEpilogue;
    return out;
}

} // namespace shader_source

} // namespace platform::render
