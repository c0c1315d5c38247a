#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::graphics {

// One pixel: 8-bit premultiplied RGBA.
struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Pixel, Pixel) = default;
};

// An RGBA8 premultiplied raster whose row 0 is the bottom row (y-up, as every drawing assumes).
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
        pixels_(static_cast<size_t>(width_) * height_) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }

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

} // namespace platform::graphics
