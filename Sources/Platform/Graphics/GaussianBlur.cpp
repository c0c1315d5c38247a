#include "Platform/Graphics/GaussianBlur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::graphics {

namespace {

struct Sample {
    float r, g, b, a;
};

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

// Convolves `count` lines of `length` samples, repeating each line's end samples beyond its ends.
template <typename Load, typename Store>
void convolveLines(int count, int length, const std::vector<float>& kernel, Load load, Store store)
{
    int radius = static_cast<int>(kernel.size()) - 1;
    std::vector<Sample> padded(static_cast<size_t>(length) + 2 * radius);
    for (int line = 0; line < count; ++line) {
        for (int j = 0; j < length; ++j)
            padded[radius + j] = load(line, j);
        std::fill(padded.begin(), padded.begin() + radius, padded[radius]);
        std::fill(padded.end() - radius, padded.end(), padded[radius + length - 1]);
        for (int j = 0; j < length; ++j) {
            const Sample* centre = &padded[static_cast<size_t>(j) + radius];
            float k0 = kernel[0];
            Sample sum{centre->r * k0, centre->g * k0, centre->b * k0, centre->a * k0};
            for (int k = 1; k <= radius; ++k) {
                const Sample& left = centre[-k];
                const Sample& right = centre[k];
                float w = kernel[k];
                sum.r += (left.r + right.r) * w;
                sum.g += (left.g + right.g) * w;
                sum.b += (left.b + right.b) * w;
                sum.a += (left.a + right.a) * w;
            }
            store(line, j, sum);
        }
    }
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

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

    // Rows first, stored column by column; then those columns, stored back as rows.
    std::vector<Sample> columns(static_cast<size_t>(w) * h);
    convolveLines(
        h, w, kernel,
        [&](int y, int x) {
            Pixel p = input.at(x, y);
            return Sample{float(p.r), float(p.g), float(p.b), float(p.a)};
        },
        [&](int y, int x, Sample s) { columns[static_cast<size_t>(x) * h + y] = s; });
    Bitmap out(w, h);
    convolveLines(
        w, h, kernel, [&](int x, int y) { return columns[static_cast<size_t>(x) * h + y]; },
        [&](int x, int y, Sample s) {
            std::uint8_t a = toByte(s.a);
            // Rounding must not lift a component above its alpha.
            out.at(x, y) =
                Pixel{std::min(toByte(s.r), a), std::min(toByte(s.g), a), std::min(toByte(s.b), a), a};
        });
    return out;
}

} // namespace platform::graphics
