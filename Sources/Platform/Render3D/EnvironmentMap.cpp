/*
 * Turns a panoramic HDR image into lighting data: nine spherical harmonic coefficients for diffuse
 * light, and a series of smaller, blurrier images for reflections on rougher surfaces. load reads
 * a file and passes it to decode, which checks the byte layout before stb sees it and gives the
 * texels to fromImage, where the data is built. direction and uv convert between image positions
 * and directions, and the sampling and filtering steps rely on them being inverses. Bad input is
 * reported by throwing EnvironmentError, and the finished map is handed out as const.
 */
#include "Platform/Render3D/EnvironmentMap.hpp"

#include <stb_image.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace platform::render {

namespace {

constexpr float pi = 3.14159265358979f;
// 64 MiB, which also keeps the size within the int that stb takes.
constexpr std::size_t maxFileBytes = 64u << 20;

glm::vec3 texel(const EnvironmentImage& image, int x, int y)
{
    // The remainder of a negative number is negative in C++, hence the second step: x = -1 with
    // width 8 gives -1, then 7. Rows do not wrap; they stop at the poles.
    x = ((x % image.width) + image.width) % image.width;
    y = std::clamp(y, 0, image.height - 1);
    return image.texels[static_cast<std::size_t>(y) * image.width + x];
}

// Bilinear, wrapping around in u.
glm::vec3 sample(const EnvironmentImage& image, glm::vec3 direction)
{
    glm::vec3 uv = EnvironmentMap::uv(direction);
    // Texel centres lie at half positions, so half a texel is taken off: u = 0.5 in a width of 4
    // gives 1.5, an equal mix of texels 1 and 2.
    float x = uv.x * image.width - 0.5f, y = uv.y * image.height - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    glm::vec3 top = glm::mix(texel(image, x0, y0), texel(image, x0 + 1, y0), fx);
    glm::vec3 bottom = glm::mix(texel(image, x0, y0 + 1), texel(image, x0 + 1, y0 + 1), fx);
    return glm::mix(top, bottom, fy);
}

// Box average into a smaller image (the source's size a multiple or not).
EnvironmentImage shrink(const EnvironmentImage& source, int width, int height)
{
    EnvironmentImage out{width, height, std::vector<glm::vec3>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        // Integer bounds give each source row to one output row when shrinking: 5 rows into 2 are
        // split as 0–1 and 2–4. The max keeps at least one row when the output is larger than the
        // source, which avoids dividing by zero.
        int y0 = y * source.height / height, y1 = std::max(y0 + 1, (y + 1) * source.height / height);
        for (int x = 0; x < width; ++x) {
            int x0 = x * source.width / width, x1 = std::max(x0 + 1, (x + 1) * source.width / width);
            glm::vec3 sum(0);
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    sum += source.texels[static_cast<std::size_t>(sy) * source.width + sx];
            out.texels[static_cast<std::size_t>(y) * width + x] = sum / float((y1 - y0) * (x1 - x0));
        }
    }
    return out;
}

// Real spherical harmonics for a unit vector: index 0 is band 0, 1 to 3 are band 1 and 4 to 8 are
// band 2. fromImage and diffuse both depend on this order.
std::array<float, 9> shBasis(glm::vec3 d)
{
    return {0.282095f,
            0.488603f * d.y,
            0.488603f * d.z,
            0.488603f * d.x,
            1.092548f * d.x * d.y,
            1.092548f * d.y * d.z,
            0.315392f * (3 * d.z * d.z - 1),
            1.092548f * d.x * d.z,
            0.546274f * (d.x * d.x - d.y * d.y)};
}

// Evenly spread points in the unit square. The second coordinate is i with its 32 bits reversed,
// read as a fraction: 1, 2 and 3 give 0.5, 0.25 and 0.75. The points are the same on each call, so
// the filtered images are repeatable.
glm::vec2 hammersley(unsigned i, unsigned n)
{
    unsigned bits = i;
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return {float(i) / float(n), float(bits) * 2.3283064365386963e-10f};
}

// GGX-filtered copies of the base image for one roughness, with N = V = R.
EnvironmentImage prefilter(const std::vector<EnvironmentImage>& pyramid, float roughness, int width,
                           int height)
{
    EnvironmentImage out{width, height, std::vector<glm::vec3>(static_cast<std::size_t>(width) * height)};
    const EnvironmentImage& base = pyramid.front();
    const float alpha = roughness * roughness;
    constexpr unsigned samples = 64;
    // The average share of the sphere per texel; the narrowing of rows towards the poles is
    // ignored here.
    const float texelSolidAngle = 4 * pi / float(base.width * base.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            glm::vec3 n = EnvironmentMap::direction((x + 0.5f) / width, (y + 0.5f) / height);
            // Near the poles n is almost parallel to the y axis, and the cross product would be
            // too short to normalise, so the x axis takes over.
            glm::vec3 up = std::abs(n.y) < 0.999f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            glm::vec3 tx = glm::normalize(glm::cross(up, n)), ty = glm::cross(n, tx);
            glm::vec3 sum(0);
            float weight = 0;
            for (unsigned i = 0; i < samples; ++i) {
                glm::vec2 xi = hammersley(i, samples);
                float phi = 2 * pi * xi.x;
                // Picks the half vector's angle in proportion to the GGX distribution. xi.y = 0
                // gives cosTheta = 1, the normal itself; a larger alpha spreads the rest further
                // out.
                float cosTheta = std::sqrt((1 - xi.y) / (1 + (alpha * alpha - 1) * xi.y));
                float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
                glm::vec3 h =
                    tx * (sinTheta * std::cos(phi)) + ty * (sinTheta * std::sin(phi)) + n * cosTheta;
                // The view direction is taken to be n, so mirroring it about h gives the light
                // direction.
                glm::vec3 l = 2 * glm::dot(n, h) * h - n;
                float nl = glm::dot(n, l);
                if (nl <= 0) continue;
                float nh = std::max(glm::dot(n, h), 0.0f);
                float d = alpha * alpha / (pi * std::pow(nh * nh * (alpha * alpha - 1) + 1, 2.0f));
                // With the view along n, the usual factor nh / (4 × vh) comes down to 1/4. The
                // small addend keeps the division below finite.
                float pdf = d / 4 + 1e-6f;
                // A sample that stands for a wide part of the sphere reads a smaller image, which
                // hides the noise of using only 64. Each level has a quarter of the texels, hence
                // the half: a sample covering 16 texels gives 2, plus 1 for extra smoothing.
                float lod =
                    roughness == 0 ? 0 : 0.5f * std::log2((1 / (samples * pdf)) / texelSolidAngle) + 1;
                int level =
                    std::clamp(static_cast<int>(std::lround(lod)), 0, static_cast<int>(pyramid.size()) - 1);
                sum += sample(pyramid[level], l) * nl;
                weight += nl;
            }
            out.texels[static_cast<std::size_t>(y) * width + x] = weight > 0 ? sum / weight : sample(base, n);
        }
    }
    return out;
}

// Walks the file's header and scanlines, so the decoder only sees complete data: stb's run-length
// reader loops for ever on a zero count, which a file cut short gives it.
void checkScanlines(const std::uint8_t* data, std::size_t size, const std::string& name, int& width,
                    int& height)
{
    std::size_t at = 0;
    auto line = [&]() -> std::string {
        std::string text;
        while (at < size && data[at] != '\n')
            text += char(data[at++]);
        // A header line must end in a newline before the data does, so at is within the data on
        // return.
        if (at >= size) throw EnvironmentError(name + ": truncated header");
        ++at;
        return text;
    };
    if (line().rfind("#?", 0) != 0) throw EnvironmentError(name + ": not a Radiance HDR image");
    bool rgbe = false;
    for (std::string text = line(); !text.empty(); text = line())
        rgbe |= text == "FORMAT=32-bit_rle_rgbe";
    if (!rgbe) throw EnvironmentError(name + ": not an RGBE image");
    long h = 0, w = 0;
    // Only images stored top row first and left to right are accepted.
    if (std::sscanf(line().c_str(), "-Y %ld +X %ld", &h, &w) != 2)
        throw EnvironmentError(name + ": unsupported orientation");
    // Checked before any arithmetic or narrowing to int uses the size.
    if (w < 2 || h < 1 || w > EnvironmentMap::maxWidth || h > EnvironmentMap::maxHeight)
        throw EnvironmentError(name + ": size " + std::to_string(w) + " × " + std::to_string(h) +
                               " out of range");
    width = int(w);
    height = int(h);
    for (long y = 0; y < h; ++y) {
        // A run-length scanline starts with 2, 2 and the width in two bytes, high byte first: 1024
        // is 2, 2, 4, 0. Anything else is read as flat pixels.
        const bool runs = w >= 8 && w < 32768 && at + 4 <= size && data[at] == 2 && data[at + 1] == 2 &&
                          ((data[at + 2] << 8) | data[at + 3]) == w;
        if (!runs) {
            // Flat pixels; stb reads the rest of the image flat once one scanline is.
            if (size - at < std::size_t(w) * 4 * std::size_t(h - y))
                throw EnvironmentError(name + ": truncated");
            return;
        }
        at += 4;
        // The four channels follow one another, each covering the full width.
        for (int channel = 0; channel < 4; ++channel)
            for (long x = 0; x < w;) {
                if (at >= size) throw EnvironmentError(name + ": truncated");
                int count = data[at++];
                if (count == 0) throw EnvironmentError(name + ": corrupt run");
                // Above 128, the count less 128 repeats the single byte that follows: 130, 7 means
                // two pixels of 7. Up to 128, that many separate bytes follow. Neither may pass
                // the end of the scanline or of the data.
                if (count > 128) {
                    count -= 128;
                    if (count > w - x || at >= size) throw EnvironmentError(name + ": corrupt run");
                    ++at;
                } else {
                    if (count > w - x || size - at < std::size_t(count))
                        throw EnvironmentError(name + ": corrupt run");
                    at += std::size_t(count);
                }
                x += count;
            }
    }
}

} // namespace

// The image centre looks along -z, u = 0.75 along +x, and v = 0 straight up along +y.
glm::vec3 EnvironmentMap::direction(float u, float v)
{
    float phi = (u - 0.5f) * 2 * pi, theta = v * pi;
    return {std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi)};
}

// The inverse of direction. d need not be of unit length but must not be zero, which cannot be
// normalised. The clamp is there because rounding can push d.y just past 1, where acos gives NaN.
// The third component is unused.
glm::vec3 EnvironmentMap::uv(glm::vec3 d)
{
    d = glm::normalize(d);
    float u = 0.5f + std::atan2(d.x, -d.z) / (2 * pi);
    float v = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / pi;
    return {u, v, 0};
}

// The cosine weighting and the division by π are already in sh_, so an even environment of
// radiance L returns L.
glm::vec3 EnvironmentMap::diffuse(glm::vec3 n) const
{
    n = glm::normalize(n);
    std::array<float, 9> b = shBasis(n);
    glm::vec3 e(0);
    for (int i = 0; i < 9; ++i)
        e += sh_[i] * b[i];
    // Nine terms can dip below zero opposite a strong light, and light must not be negative.
    return glm::max(e, glm::vec3(0));
}

std::shared_ptr<const EnvironmentMap> EnvironmentMap::fromImage(const EnvironmentImage& image)
{
    if (image.width < 2 || image.height < 1 || image.width > maxWidth || image.height > maxHeight ||
        image.texels.size() != static_cast<std::size_t>(image.width) * image.height)
        throw EnvironmentError("bad size " + std::to_string(image.width) + " × " +
                               std::to_string(image.height));
    // Written as a negated range test so that NaN, which fails every comparison, is rejected as
    // well.
    for (const glm::vec3& t : image.texels)
        if (!(t.x >= 0 && t.x <= maxRadiance && t.y >= 0 && t.y <= maxRadiance && t.z >= 0 &&
              t.z <= maxRadiance))
            throw EnvironmentError("a texel is negative, not finite or brighter than " +
                                   std::to_string(int(maxRadiance)));

    auto map = std::shared_ptr<EnvironmentMap>(new EnvironmentMap);
    std::vector<EnvironmentImage> pyramid{shrink(image, specularWidth, specularHeight)};
    // Halves down to a height of 1. specularWidth should be no less than specularHeight, or the
    // width could reach 0 first.
    while (pyramid.back().height > 1)
        pyramid.push_back(shrink(pyramid.back(), pyramid.back().width / 2, pyramid.back().height / 2));

    const EnvironmentImage& base = pyramid.front();
    const std::array<float, 3> band{1.0f, 2.0f / 3.0f, 0.25f}; // cosine lobe / π per band
    for (int y = 0; y < base.height; ++y) {
        float theta = (y + 0.5f) * pi / base.height;
        // Rows near the poles cover less of the sphere; without the sine they would count too
        // much.
        float solidAngle = (2 * pi / base.width) * (pi / base.height) * std::sin(theta);
        for (int x = 0; x < base.width; ++x) {
            glm::vec3 d = direction((x + 0.5f) / base.width, (y + 0.5f) / base.height);
            std::array<float, 9> b = shBasis(d);
            glm::vec3 l = base.texels[static_cast<std::size_t>(y) * base.width + x] * solidAngle;
            for (int i = 0; i < 9; ++i)
                map->sh_[i] += l * b[i];
        }
    }
    for (int i = 0; i < 9; ++i)
        map->sh_[i] *= band[i == 0 ? 0 : i < 4 ? 1 : 2];

    // Level 0 is the mirror reflection and needs no filtering. The others spread roughness evenly
    // up to 1, so with five levels they stand for 0.25, 0.5, 0.75 and 1, and a reader has to
    // choose the level by the same rule.
    map->specular_[0] = base;
    for (int level = 1; level < specularLevels; ++level)
        map->specular_[level] = prefilter(pyramid, float(level) / (specularLevels - 1),
                                          specularWidth >> level, specularHeight >> level);
    return map;
}

std::shared_ptr<const EnvironmentMap> EnvironmentMap::decode(const std::uint8_t* data, std::size_t size,
                                                             const std::string& name)
{
    if (!data || size == 0) throw EnvironmentError(name + ": empty file");
    if (size > maxFileBytes) throw EnvironmentError(name + ": file too large");
    if (!stbi_is_hdr_from_memory(data, static_cast<int>(size)))
        throw EnvironmentError(name + ": not a Radiance HDR image");
    int width = 0, height = 0, channels = 0;
    // Must come before the pixels are decoded, since it rules out the zero counts that would hang
    // stb.
    checkScanlines(data, size, name, width, height);
    // The final 3 asks for three floats per pixel, which the copy below relies on.
    float* pixels = stbi_loadf_from_memory(data, static_cast<int>(size), &width, &height, &channels, 3);
    if (!pixels)
        throw EnvironmentError(name + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "corrupt"));
    EnvironmentImage image{width, height, std::vector<glm::vec3>(static_cast<std::size_t>(width) * height)};
    for (std::size_t i = 0; i < image.texels.size(); ++i)
        image.texels[i] = {pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
    stbi_image_free(pixels);
    try {
        // fromImage does not know the file, so its message is thrown again with the name in front.
        return fromImage(image);
    } catch (const EnvironmentError& error) {
        throw EnvironmentError(name + ": " + error.what());
    }
}

std::shared_ptr<const EnvironmentMap> EnvironmentMap::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EnvironmentError(path + ": cannot open");
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    // A failed tellg gives -1 and ends here too, before the length is used to allocate.
    if (length < 0 || static_cast<std::size_t>(length) > maxFileBytes)
        throw EnvironmentError(path + ": file too large");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    // A read that comes up short sets the stream's fail state. An empty file passes this test and
    // is refused by decode.
    if (!in) throw EnvironmentError(path + ": read failed");
    return decode(bytes.data(), bytes.size(), path);
}

} // namespace platform::render
