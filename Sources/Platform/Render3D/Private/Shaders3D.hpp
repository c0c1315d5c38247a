#pragma once

// The 3-D pass's GLSL 3.30 programs. Only Renderer3D.cpp includes it.

namespace platform::render::shaders3d {

inline constexpr const char* litVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec3 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    // Orthographic: no divide needed later.
    vLight = (uLightViewProjection * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

// The lighting both programs share. The camera and the lights stand still in a rig's scene, so
// whatever depends on nothing but the normal and the material can be worked out ahead.
inline constexpr const char* lightingCommon = R"(
uniform vec3 uDiffuseColor;
uniform vec3 uF0;
uniform float uAlpha;
uniform float uRoughness;
uniform vec3 uView; // normalised, towards the camera
const float PI = 3.14159265;

// Octahedral mapping of directions about +y, for the tables indexed by the normal.
vec2 octahedral(vec3 d) {
    vec2 p = d.xz / (abs(d.x) + abs(d.y) + abs(d.z));
    if (d.y < 0.0) p = (1.0 - abs(p.yx)) * vec2(p.x >= 0.0 ? 1.0 : -1.0, p.y >= 0.0 ? 1.0 : -1.0);
    return p * 0.5 + 0.5;
}
)";

// Compiled with SHADOW defined or not, so a render pays only for what it uses.
inline constexpr const char* litFragmentBody = R"(
in vec3 vNormal;
in vec3 vLight;
uniform vec3 uMultiply; // with the exposure
uniform vec3 uKeyDirection;
uniform vec3 uFillDirection;
uniform vec3 uKeyHalf; // normalize(key + view)
uniform vec3 uFillHalf;
uniform vec3 uKeyFresnel; // the view and the half vector are fixed, so the Fresnel term is too
uniform vec3 uFillFresnel;
uniform float uKey;
uniform float uFill;
// Every material's ambient and environment light by normal, one layer each: one texture for the
// whole pass, as a texture switched between draws costs a software rasteriser dearly.
uniform sampler2DArray uSurround;
uniform float uLayer;
#ifdef SHADOW
uniform sampler2DShadow uShadow;
uniform float uShadowAlpha;
#endif
out vec4 fragColor;

// GGX distribution times the Smith visibility, over π folded in below.
float specularTerm(float nh, float nv, float nl) {
    float a2 = uAlpha * uAlpha;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    float k = uAlpha * 0.5;
    return a2 / (d * d) * 0.25 / ((nv * (1.0 - k) + k) * (nl * (1.0 - k) + k));
}

// Intensity 1 lights a white matte surface facing the light to 1.
vec3 direct(vec3 n, float nv, vec3 l, vec3 h, vec3 f) {
    float nl = dot(n, l);
    if (nl <= 0.0) return vec3(0.0);
    return ((1.0 - f) * uDiffuseColor + f * specularTerm(max(dot(n, h), 0.0), nv, nl)) * nl;
}

#ifdef SHADOW
// One filtered comparison: a 2 × 2 texel kernel, fine enough in a map fitted to the model.
float lit() { return 1.0 - uShadowAlpha * texture(uShadow, vLight); }
#endif

vec3 filmic(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 srgb(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }

void main() {
    vec3 n = normalize(vNormal);
    float nv = max(dot(n, uView), 1e-3);
    vec3 key = direct(n, nv, uKeyDirection, uKeyHalf, uKeyFresnel) * uKey;
#ifdef SHADOW
    key *= lit();
#endif
    vec3 color = key + direct(n, nv, uFillDirection, uFillHalf, uFillFresnel) * uFill +
        texture(uSurround, vec3(octahedral(n), uLayer)).rgb;
    fragColor = vec4(srgb(filmic(color * uMultiply)), 1.0);
}
)";

// A supersampled drawing filtered down: at twice the size each output pixel's centre falls on the
// corner of four drawn pixels, so one linear fetch is their 2 × 2 box.
inline constexpr const char* downsampleFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform float uScale; // 1 / the output's size
out vec4 fragColor;
void main() { fragColor = texture(uImage, gl_FragCoord.xy * uScale); }
)";

// A material's ambient and image-based light for every normal, drawn once into an octahedral
// table: diffuse from the environment's harmonics, specular from its filtered levels (split sum
// with an analytic fit of the environment BRDF).
inline constexpr const char* fullScreenVertex = R"(#version 330 core
void main() {
    // One triangle over the whole target.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* surroundFragmentBody = R"(
uniform float uAmbient;
uniform float uSize;
uniform int uHasEnvironment;
uniform vec3 uSH[9]; // with the environment's intensity
uniform float uEnvironment;
uniform sampler2D uSpecular;
out vec4 fragColor;

vec3 fromOctahedral(vec2 p) {
    vec3 d = vec3(p.x, 1.0 - abs(p.x) - abs(p.y), p.y);
    if (d.y < 0.0) d.xz = (1.0 - abs(p.yx)) * vec2(p.x >= 0.0 ? 1.0 : -1.0, p.y >= 0.0 ? 1.0 : -1.0);
    return normalize(d);
}

vec3 irradiance(vec3 n) {
    return max(uSH[0] * 0.282095
        + uSH[1] * 0.488603 * n.y + uSH[2] * 0.488603 * n.z + uSH[3] * 0.488603 * n.x
        + uSH[4] * 1.092548 * n.x * n.y + uSH[5] * 1.092548 * n.y * n.z
        + uSH[6] * 0.315392 * (3.0 * n.z * n.z - 1.0) + uSH[7] * 1.092548 * n.x * n.z
        + uSH[8] * 0.546274 * (n.x * n.x - n.y * n.y), vec3(0.0));
}

vec2 environmentBrdf(float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

vec2 equirect(vec3 d) {
    return vec2(0.5 + atan(d.x, -d.z) / (2.0 * PI), acos(clamp(d.y, -1.0, 1.0)) / PI);
}

void main() {
    vec3 n = fromOctahedral(gl_FragCoord.xy / uSize * 2.0 - 1.0);
    vec3 color = uAmbient * (uDiffuseColor + uF0);
    if (uHasEnvironment != 0) {
        float nv = max(dot(n, uView), 1e-3);
        vec2 brdf = environmentBrdf(uRoughness, nv);
        vec3 prefiltered = textureLod(uSpecular, equirect(reflect(-uView, n)), uRoughness * 4.0).rgb;
        color += irradiance(n) * uDiffuseColor + prefiltered * (uF0 * brdf.x + brdf.y) * uEnvironment;
    }
    fragColor = vec4(color, 1.0);
}
)";

inline constexpr const char* depthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* depthFragment = R"(#version 330 core
void main() {}
)";

} // namespace platform::render::shaders3d
