/*
 * Builds small skies in memory, runs them through the environment map's filters and checks the
 * light that comes out, then feeds in broken images and expects EnvironmentError. A sky is made by
 * asking direction() where each texel looks, so the lighting tests rest on the mapping that the
 * first test pins down. From such an image fromImage() prepares a diffuse lookup by normal and a
 * chain of specular images.
 */
#include "Platform/Render3D/EnvironmentMap.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::render::EnvironmentError;
using platform::render::EnvironmentImage;
using platform::render::EnvironmentMap;

namespace {

// Fills the image row by row from v = 0, so texel (x, y) sits at y * width + x. The half-texel
// offset samples each texel at its centre, which keeps the first and last rows off the exact
// poles.
EnvironmentImage sky(glm::vec3 (*radiance)(glm::vec3), int width = 128, int height = 64)
{
    EnvironmentImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.texels.push_back(
                radiance(EnvironmentMap::direction((x + 0.5f) / width, (y + 0.5f) / height)));
    return image;
}

} // namespace

TEST(EnvironmentMap, DirectionsAndCoordinatesRoundTrip)
{
    // These three fix the orientation: the image centre looks along -z, the top edge straight up
    // and three quarters across along +x.
    EXPECT_NEAR(EnvironmentMap::direction(0.5f, 0.5f).z, -1, 1e-6);
    EXPECT_NEAR(EnvironmentMap::direction(0.5f, 0).y, 1, 1e-6);
    EXPECT_NEAR(EnvironmentMap::direction(0.75f, 0.5f).x, 1, 1e-6);
    for (glm::vec3 d : {glm::vec3(-70, 130, 100), glm::vec3(55, 55, -85), glm::vec3(0.3f, -0.9f, 0.1f)}) {
        const glm::vec3 uv = EnvironmentMap::uv(d);
        const glm::vec3 back = EnvironmentMap::direction(uv.x, uv.y);
        // The inputs are not unit length, so only the direction can survive the round trip. The
        // dot product of two unit vectors is 1 when they agree.
        EXPECT_NEAR(glm::dot(back, glm::normalize(d)), 1, 1e-5);
    }
}

TEST(EnvironmentMap, ConstantSkyGivesUniformIrradiance)
{
    const auto map = EnvironmentMap::fromImage(sky([](glm::vec3) { return glm::vec3(0.5f, 1, 2); }));
    for (glm::vec3 n :
         {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0.3f, 0.4f, -0.8f)}) {
        // Under a constant sky the result equals the radiance itself, with no factor of pi left
        // in. The tolerance is 4% of each channel.
        const glm::vec3 e = map->diffuse(n);
        EXPECT_NEAR(e.r, 0.5, 0.02);
        EXPECT_NEAR(e.g, 1, 0.04);
        EXPECT_NEAR(e.b, 2, 0.08);
    }
    for (int level = 0; level < EnvironmentMap::specularLevels; ++level) {
        const auto& image = map->specular(level);
        EXPECT_EQ(image.width, EnvironmentMap::specularWidth >> level);
        EXPECT_NEAR(image.texels[image.texels.size() / 2].g, 1, 0.05);
    }
}

TEST(EnvironmentMap, BrightSpotLightsMostInItsDirection)
{
    const auto map = EnvironmentMap::fromImage(sky([](glm::vec3 d) {
        // A cosine above 0.97 is a cone of about 14 degrees around the spot's axis.
        return glm::dot(d, glm::normalize(glm::vec3(-70, 130, 100))) > 0.97f ? glm::vec3(20)
                                                                             : glm::vec3(0.01f);
    }));
    const glm::vec3 toward = map->diffuse(glm::vec3(-70, 130, 100));
    for (glm::vec3 n :
         {glm::vec3(0, 1, 0), glm::vec3(70, -130, -100), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)})
        EXPECT_GT(toward.g, map->diffuse(n).g);
    // The sharpest specular level keeps the spot where it is.
    const auto& sharp = map->specular(0);
    const glm::vec3 uv = EnvironmentMap::uv(glm::vec3(-70, 130, 100));
    // Truncation picks the texel that contains the point, the inverse of the half-texel centres
    // used in sky().
    const int x = int(uv.x * sharp.width), y = int(uv.y * sharp.height);
    EXPECT_GT(sharp.texels[std::size_t(y) * sharp.width + x].g, 10);
}

TEST(EnvironmentMap, RefusesBadImages)
{
    EnvironmentImage negative = sky([](glm::vec3) { return glm::vec3(1); }, 8, 4);
    negative.texels[5].g = -1;
    EXPECT_THROW(EnvironmentMap::fromImage(negative), EnvironmentError);
    EnvironmentImage infinite = sky([](glm::vec3) { return glm::vec3(1); }, 8, 4);
    infinite.texels[2].r = INFINITY;
    EXPECT_THROW(EnvironmentMap::fromImage(infinite), EnvironmentError);
    // Finite, but the filters' sums of it overflow.
    EnvironmentImage blinding = sky([](glm::vec3) { return glm::vec3(1); }, 8, 4);
    // Still below the largest float, about 3.4e38, so a check of single texels for infinity would
    // let it through.
    blinding.texels[3].b = 1e38f;
    EXPECT_THROW(EnvironmentMap::fromImage(blinding), EnvironmentError);

    // The first header announces 5000 by 9000 pixels, and the truncated one promises 4 rows of 8
    // but brings two bytes.
    const std::string tooLarge = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 5000 +X 9000\n";
    const std::string garbage = "not an image at all";
    const std::string truncated = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 8\n\x02\x02";
    for (const std::string& bytes : {tooLarge, garbage, truncated, std::string()})
        EXPECT_THROW(EnvironmentMap::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            "bad.hdr"),
                     EnvironmentError);
    EXPECT_THROW(EnvironmentMap::load("/nonexistent/gantry.hdr"), EnvironmentError);
}
