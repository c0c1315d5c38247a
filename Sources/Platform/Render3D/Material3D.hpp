#pragma once

#include <glm/vec3.hpp>

#include <cmath>

#include <memory>
#include <string>

namespace platform::render {

// A metallic-roughness surface. Nodes hold materials by shared pointer, so a clone shares them
// until a node's list is pointed at a copy of its own.
struct Material3D {
    std::string name;
    glm::vec3 baseColor{0.8f}; // linear
    float metallic = 0;
    float roughness = 0.5f;
    // Multiplies the lit result (a finish's tint); white leaves it as it is.
    glm::vec3 multiply{1.0f};
};

using MaterialPtr = std::shared_ptr<Material3D>;

// An sRGB-encoded channel in linear light, as materials hold colours.
inline float linearFromSrgb(double c)
{
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

} // namespace platform::render
