#include "Platform/Graphics/GaussianBlur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::graphics {

namespace {

// Premultiplied channels as floats, four per pixel.
constexpr int channels = 4;
// One pixel's channels, added and scaled together.
typedef float Channels __attribute__((vector_size(16)));

// Normalised weights of the kernel's centre and right half.
std::vector<float> halfKernel(double sigma, int radius)
{
    std::vector<double> weights(static_cast<size_t>(radius) + 1);
    double total = 0;
    for (int i = 0; i <= radius; ++i) {
        weights[i] = std::exp(-0.5 * (i * i) / (sigma * sigma));
        total += i == 0 ? weights[i] : 2 * weights[i];
    }
    std::vector<float> half(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        half[i] = static_cast<float>(weights[i] / total);
    return half;
}

// One output line: sums[i] = Σ weight·(before[k][i] + after[k][i]) over the kernel taps, tap by
// tap over the whole line, so the inner loop runs over contiguous floats.
template <typename Line> void convolve(const std::vector<float>& kernel, size_t width, Line line, float* sums)
{
    size_t pixels = width / channels;
    auto vectors = [](const float* p) { return reinterpret_cast<const Channels*>(p); };
    Channels* out = reinterpret_cast<Channels*>(sums);
    const Channels* centre = vectors(line(0));
    float k0 = kernel[0];
    for (size_t i = 0; i < pixels; ++i)
        out[i] = centre[i] * k0;
    for (int k = 1; k < static_cast<int>(kernel.size()); ++k) {
        const Channels* before = vectors(line(-k));
        const Channels* after = vectors(line(k));
        float w = kernel[k];
        for (size_t i = 0; i < pixels; ++i)
            out[i] += (before[i] + after[i]) * w;
    }
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

} // namespace

int gaussianBlurRadius(double sigma)
{
    if (!(sigma > 0)) return 0;
    return static_cast<int>(std::ceil(3 * sigma));
}

Bitmap gaussianBlur(const Bitmap& source, double sigma, bool grow)
{
    if (!(sigma > 0) || source.isEmpty()) return source;
    int radius = gaussianBlurRadius(sigma);
    Bitmap input = source;
    if (grow) {
        input = Bitmap(source.width() + 2 * radius, source.height() + 2 * radius);
        for (int y = 0; y < source.height(); ++y)
            std::copy_n(&source.at(0, y), source.width(), &input.at(radius, y + radius));
    }
    int w = input.width(), h = input.height();
    std::vector<float> kernel = halfKernel(sigma, radius);

    // Rows first, each padded with its repeated end pixels; then columns, whole rows at a time,
    // with rows beyond the top and bottom repeating the end rows.
    size_t rowFloats = static_cast<size_t>(w) * channels;
    std::vector<float> horizontal(rowFloats * h);
    std::vector<float> padded(rowFloats + 2 * static_cast<size_t>(radius) * channels);
    float* centre = padded.data() + static_cast<size_t>(radius) * channels;
    for (int y = 0; y < h; ++y) {
        const Pixel* row = &input.at(0, y);
        for (int x = 0; x < w; ++x) {
            centre[channels * x] = row[x].r;
            centre[channels * x + 1] = row[x].g;
            centre[channels * x + 2] = row[x].b;
            centre[channels * x + 3] = row[x].a;
        }
        for (int k = 0; k < radius; ++k) {
            std::copy_n(centre, channels, padded.data() + static_cast<size_t>(k) * channels);
            std::copy_n(centre + rowFloats - channels, channels,
                        centre + rowFloats + static_cast<size_t>(k) * channels);
        }
        convolve(
            kernel, rowFloats, [&](int k) { return centre + static_cast<ptrdiff_t>(k) * channels; },
            &horizontal[rowFloats * y]);
    }
    Bitmap out(w, h);
    std::vector<float> sums(rowFloats);
    for (int y = 0; y < h; ++y) {
        convolve(
            kernel, rowFloats, [&](int k) { return &horizontal[rowFloats * std::clamp(y + k, 0, h - 1)]; },
            sums.data());
        Pixel* row = &out.at(0, y);
        for (int x = 0; x < w; ++x) {
            const float* s = &sums[channels * x];
            std::uint8_t a = toByte(s[3]);
            // Rounding must not lift a component above its alpha.
            row[x] =
                Pixel{std::min(toByte(s[0]), a), std::min(toByte(s[1]), a), std::min(toByte(s[2]), a), a};
        }
    }
    return out;
}

} // namespace platform::graphics
