/*
 * Paints a lighting environment by formula and packs it as an HDR image. encodeGantry turns the
 * centre of each texel into a direction, takes the light from gantryRadiance and hands the floats
 * to stb, which passes the encoded file to collect piece by piece. gantryRadiance lays its sky
 * down in order, each mix going over what is already there, so moving a block changes what hides
 * what.
 */
#include "MachineRigs/GantryEnvironment.hpp"

#include "Platform/Render3D/EnvironmentMap.hpp"

#include <stb_image_write.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace machinerigs {

namespace {

// Eases from 0 at edge0 to 1 at edge1, and the edges may run downwards: smooth(0.022, 0.012, x) is
// 1 up to 0.012, 0.5 at 0.017 and 0 from 0.022. Equal edges would divide by zero.
float smooth(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void collect(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
}

} // namespace

glm::vec3 gantryRadiance(glm::vec3 d)
{
    d = glm::normalize(d);
    // Returning here keeps lamps and glows out of the lower half; the factor falls from 1.5 at the
    // horizon to 1 straight down.
    if (d.y < 0) {
        // A dark floor, a little lighter under the lamps.
        return glm::vec3(0.018f, 0.017f, 0.016f) * (1.0f + 0.5f * (1 + d.y));
    }
    glm::vec3 radiance = glm::vec3(0.035f, 0.037f, 0.042f) * (0.6f + 0.8f * d.y);

    // Dark trusses across the roof: longitudinal beams and cross members.
    if (d.y > 0.3f) {
        bool beam = false;
        for (float z : {-0.55f, -0.2f, 0.2f, 0.55f})
            beam |= std::abs(d.z - z) < 0.012f;
        for (float x : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f})
            beam |= std::abs(d.x - x) < 0.008f && d.y > 0.45f;
        if (beam) radiance = glm::vec3(0.006f);
    }

    // Long overhead strip lights along x.
    for (float z : {-0.38f, 0.0f, 0.38f}) {
        float across = smooth(0.022f, 0.012f, std::abs(d.z - z));
        float along = smooth(0.62f, 0.5f, std::abs(d.x));
        float high = smooth(0.55f, 0.7f, d.y);
        // The product fades a strip at its sides and ends, and mix lets it cover a truss that
        // crosses it.
        radiance = glm::mix(radiance, glm::vec3(10.0f, 10.2f, 10.6f), across * along * high);
    }

    // The warm softbox behind the key light, and the cooler panel behind the fill.
    const glm::vec3 key = glm::normalize(glm::vec3(-70, 130, 100));
    const glm::vec3 fill = glm::normalize(glm::vec3(55, 55, -85));
    // Rounding can push the dot product of unit vectors past 1, where acos gives NaN.
    float keyAngle = std::acos(std::clamp(glm::dot(d, key), -1.0f, 1.0f));
    radiance = glm::mix(radiance, glm::vec3(16.0f, 14.4f, 12.1f), smooth(0.17f, 0.13f, keyAngle));
    float fillAngle = std::acos(std::clamp(glm::dot(d, fill), -1.0f, 1.0f));
    radiance = glm::mix(radiance, glm::vec3(7.6f, 9.0f, 11.0f), smooth(0.13f, 0.10f, fillAngle));

    // Faint team glows low on the horizon: warm on the left, cool on the right.
    float low = std::exp(-d.y * d.y / 0.004f);
    float left = std::exp(-(d.x + 1) * (d.x + 1) / 0.08f), right = std::exp(-(d.x - 1) * (d.x - 1) / 0.08f);
    // Added, not mixed, so the glow tints what lies behind it; at d.y = 0.1 low is already down to
    // about 0.08.
    radiance += low * (left * glm::vec3(0.9f, 0.22f, 0.12f) + right * glm::vec3(0.15f, 0.35f, 0.95f));
    return radiance;
}

std::vector<std::uint8_t> encodeGantry()
{
    std::vector<float> texels(static_cast<std::size_t>(gantryWidth) * gantryHeight * 3);
    for (int y = 0; y < gantryHeight; ++y)
        for (int x = 0; x < gantryWidth; ++x) {
            glm::vec3 d = platform::render::EnvironmentMap::direction((x + 0.5f) / gantryWidth,
                                                                      (y + 0.5f) / gantryHeight);
            glm::vec3 r = gantryRadiance(d);
            std::size_t i = (static_cast<std::size_t>(y) * gantryWidth + x) * 3;
            texels[i] = r.r;
            texels[i + 1] = r.g;
            texels[i + 2] = r.b;
        }
    std::vector<std::uint8_t> bytes;
    stbi_write_hdr_to_func(collect, &bytes, gantryWidth, gantryHeight, 3, texels.data());
    return bytes;
}

} // namespace machinerigs
