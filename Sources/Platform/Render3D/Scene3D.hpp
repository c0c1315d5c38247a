#pragma once

#include "Platform/Render3D/EnvironmentMap.hpp"
#include "Platform/Render3D/Node3D.hpp"

#include <glm/vec3.hpp>

#include <memory>

namespace platform::render {

// An orthographic camera; `scale` is half the vertical extent it shows.
struct Camera3D {
    glm::vec3 position{0, 0, 10};
    glm::vec3 target{0};
    glm::vec3 up{0, 1, 0};
    float scale = 1;
    float near = 1;
    float far = 100;
};

// A light from `position` towards the origin. Intensities are linear (1 = nominal).
struct DirectionalLight3D {
    glm::vec3 position{0, 1, 0};
    float intensity = 1;
    bool castsShadow = false;
    int shadowMapSize = 512;
    // Half the extent the shadow map covers; the renderer may fit it tighter to the model.
    float shadowScale = 90;
    float shadowNear = 10;
    float shadowFar = 340;
    // How much of the light a shadowed point loses.
    float shadowAlpha = 0.52f;
};

struct Scene3D {
    Node3DPtr root = Node3D::make();
    Camera3D camera;
    DirectionalLight3D key;
    DirectionalLight3D fill;
    float ambient = 0;
    std::shared_ptr<const EnvironmentMap> environment;
    float environmentIntensity = 1;
};

} // namespace platform::render
