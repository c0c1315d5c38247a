#pragma once

#include "Platform/Graphics/Color.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::graphics {

// One pixel: 8-bit premultiplied RGBA.
struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Pixel, Pixel) = default;

    // The colour premultiplied and rounded to 8 bits; components outside 0…1 are clamped.
    static Pixel premultiplied(Color c)
    {
        double a = std::clamp(c.alpha, 0.0, 1.0);
        auto byte = [](double v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        return {byte(c.red * a), byte(c.green * a), byte(c.blue * a), byte(a)};
    }
    // The straight-alpha colour; transparent black for a fully transparent pixel.
    Color color() const
    {
        if (a == 0) return Color::clear();
        double scale = 1.0 / a;
        return {std::min(1.0, r * scale), std::min(1.0, g * scale), std::min(1.0, b * scale), a / 255.0};
    }
};

// An RGBA8 premultiplied raster whose row 0 is the bottom row (y-up, as every drawing assumes).
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          pixels_(static_cast<size_t>(width_) * height_)
    {
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

    Pixel& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Pixel& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Rows bottom first, each `width()` pixels.
    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

// Pixels held elsewhere in the bitmap's layout (RGBA8 premultiplied, row 0 the bottom), rows
// `rowBytes` apart (at least 4 × width), borrowed without a copy.
struct BitmapView {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;

    bool isEmpty() const { return !bytes || width <= 0 || height <= 0; }
    const Pixel& at(int x, int y) const
    {
        return *reinterpret_cast<const Pixel*>(bytes + std::size_t(y) * rowBytes + std::size_t(x) * 4);
    }
};

} // namespace platform::graphics
