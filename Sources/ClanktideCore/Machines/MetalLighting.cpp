/*
 * Shades a flat coloured part as if it had relief: each pixel gets a height from the part's size,
 * depth and profile, and the slope there is lit. shader() hands the GLSL text and its four
 * uniforms to a new Shader and returns it with the heading uniform, which the caller updates as
 * the part turns. The uniform names must match the declarations in the text.
 */
#include "ClanktideCore/Machines/MetalLighting.hpp"

#include <algorithm>
#include <string>

namespace clanktide::MetalLighting {

using platform::scene::Shader;
using platform::scene::Uniform;

namespace {

// main() samples relief() a distance e to either side on both axes, turns the slopes into a normal
// and rotates it by u_heading, while key and strip stay put; so highlights keep their direction on
// screen. Colour is divided by alpha before lighting and multiplied back at the end, as the output
// is premultiplied. Profiles 0, 1 and 2 are told apart at 0.5 and 1.5, so rounding cannot mix
// them.
constexpr std::string_view source = R"(
uniform float u_heading;
uniform vec2 u_partSize;
uniform float u_depth;
uniform float u_profile;

float squared(float x) { return x * x; }

// Distance to the nearest side of the part, for a point from its centre.
float edgeDistance(vec2 p)
{
    vec2 halfSize = u_partSize * 0.5;
    return min(halfSize.x - abs(p.x), halfSize.y - abs(p.y));
}

// Height of the metal at p (points from the part's centre).
float relief(vec2 p)
{
    float d = u_depth;
    vec2 halfSize = u_partSize * 0.5;
    float edge = edgeDistance(p);
    float bevel = smoothstep(0.0, 1.65 * d, edge);
    vec2 q = p / max(halfSize, vec2(0.01));
    float crown = max(0.0, 1.0 - 0.42 * dot(q, q));
    float h = d * (0.85 + 0.32 * crown);
    if (u_profile < 0.5) {
        h += 0.16 * min(halfSize.x, halfSize.y) * crown;
    } else if (u_profile < 1.5) {
        h += 0.65 * halfSize.y * sqrt(max(0.0, 1.0 - q.y * q.y));
    } else {
        h += 0.66 * min(halfSize.x, halfSize.y) * sqrt(max(0.0, 1.0 - dot(q, q)));
    }
    // A groove running parallel to the edge.
    float seam = exp(-squared((edge - 2.35 * d) / max(0.30 * d, 0.15)));
    return h * bevel - 0.22 * d * seam;
}

void main()
{
    vec4 shading = default_shading();
    float alpha = shading.a;
    vec3 base = shading.rgb / max(alpha, 0.0001);
    bool dome = u_profile > 1.5;
    if (dome) alpha *= 1.0 - smoothstep(0.96, 1.0, length(2.0 * (v_tex_coord - 0.5)));

    float d = u_depth;
    vec2 p = (v_tex_coord - 0.5) * u_partSize;
    float e = max(0.2, 0.30 * d);
    float dx = (relief(p + vec2(e, 0.0)) - relief(p - vec2(e, 0.0))) / (2.0 * e);
    float dy = (relief(p + vec2(0.0, e)) - relief(p - vec2(0.0, e))) / (2.0 * e);
    vec3 local = normalize(vec3(-dx, -dy, 1.0));
    float c = cos(u_heading), s = sin(u_heading);
    vec3 n = vec3(local.x * c - local.y * s, local.x * s + local.y * c, local.z);

    vec3 key = normalize(vec3(-0.46, 0.62, 0.64));
    vec3 strip = normalize(vec3(0.55, -0.64, 0.40));
    vec3 view = vec3(0.0, 0.0, 1.0);
    float diffuse = max(0.0, dot(n, key));
    float softbox = pow(max(0.0, dot(n, normalize(key + view))), 24.0);
    float narrow = pow(max(0.0, dot(n, normalize(strip + view))), 42.0);
    float pin = dome ? pow(max(0.0, dot(n, normalize(key + view))), 96.0) : 0.0;
    float fresnel = pow(1.0 - max(0.0, n.z), 3.0);

    float cavity = exp(-squared((edgeDistance(p) - 2.35 * d) / max(0.40 * d, 0.2)));
    float ao = 1.0 - 0.35 * cavity;

    vec3 color = (base * (0.26 + 0.82 * diffuse) + vec3(0.64 * softbox + 0.75 * pin + 0.12 * fresnel) +
                  vec3(0.10, 0.16, 0.20) * narrow) * ao;
    gl_FragColor = vec4(clamp(color, 0.0, 1.0) * alpha, alpha);
}
)";

} // namespace

std::string_view reliefSource() { return source; }

ReliefShader shader(platform::geometry::Size size, double depth, MetalProfile profile)
{
    auto heading = Uniform::makeFloat("u_heading", 0);
    // Depth 0 would give the bevel's smoothstep two equal edges, which GLSL leaves undefined. A
    // depth of 0.2 is raised to 0.5, for a bevel 0.825 points wide.
    auto made = Shader::make(std::string(source),
                             {heading, Uniform::makeVec2("u_partSize", size.width, size.height),
                              Uniform::makeFloat("u_depth", std::max(depth, 0.5)),
                              Uniform::makeFloat("u_profile", double(static_cast<int>(profile)))});
    // The list above took its own reference, so the handle moved out here still changes the
    // uniform the shader reads.
    return {std::move(made), std::move(heading)};
}

} // namespace clanktide::MetalLighting
