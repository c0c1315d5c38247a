#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::render {

// Why an environment image could not be read.
class EnvironmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Linear RGB texels, row 0 the top (the +y pole).
struct EnvironmentImage {
    int width = 0;
    int height = 0;
    std::vector<glm::vec3> texels;
};

// Image-based light from an equirectangular HDR image, filtered once when loaded: nine spherical
// harmonics of diffuse irradiance and a small specular map per roughness level.
//
// The direction ↔ (u, v) convention (u, v in 0…1, v = 0 the top row): with φ = (u − ½)·2π and
// θ = v·π, the direction is (sin θ sin φ, cos θ, −sin θ cos φ); u = ½ looks along −z.
class EnvironmentMap {
public:
    static constexpr int specularWidth = 128;
    static constexpr int specularHeight = 64;
    static constexpr int specularLevels = 5; // roughness 0, ¼, ½, ¾, 1; each half the size of the last
    static constexpr int maxWidth = 8192;
    static constexpr int maxHeight = 4096;
    // The brightest texel the filters and the half-float maps hold; a studio lamp is a few tens.
    static constexpr float maxRadiance = 65504;

    // Reads a Radiance .hdr file; throws EnvironmentError naming the file and the reason.
    static std::shared_ptr<const EnvironmentMap> load(const std::string& path);
    // The same from the file's bytes.
    static std::shared_ptr<const EnvironmentMap> decode(const std::uint8_t* data, std::size_t size,
                                                        const std::string& name);
    // Filters an image already in memory; throws EnvironmentError for bad texels or sizes.
    static std::shared_ptr<const EnvironmentMap> fromImage(const EnvironmentImage& image);

    static glm::vec3 direction(float u, float v);
    // (u, v) of a direction (normalised or not).
    static glm::vec3 uv(glm::vec3 direction); // (u, v, 0)

    // Irradiance / π as nine SH coefficients (band order 00, 1−1, 10, 11, 2−2, 2−1, 20, 21, 22),
    // with the cosine lobe applied: evaluate gives what a white Lambert surface reflects.
    const std::array<glm::vec3, 9>& irradianceSH() const { return sh_; }
    glm::vec3 diffuse(glm::vec3 normal) const;
    // Level l is (specularWidth >> l) × (specularHeight >> l), rows top first.
    const EnvironmentImage& specular(int level) const { return specular_[level]; }

private:
    std::array<glm::vec3, 9> sh_{};
    std::array<EnvironmentImage, specularLevels> specular_;
};

} // namespace platform::render
