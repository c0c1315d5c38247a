#pragma once

#include "Platform/Geometry/Path.hpp"

#include <cstdint>
#include <vector>

namespace platform::graphics {

// Antialiased coverage of filled outlines, from the exact area each pixel has inside. Outlines
// are given in pixels (pixel x, y spans x…x+1, y…y+1); curves are flattened finely enough for
// the pixel grid. Linear in the edges' length, whatever their count.
class Rasterizer {
public:
    // Coverage 0…255 for the pixels of a rectangle of the target; empty when nothing is covered.
    struct Mask {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> coverage; // rows from y upwards, `width` values each

        bool isEmpty() const { return width <= 0 || height <= 0; }
        std::uint8_t at(int px, int py) const { return coverage[static_cast<size_t>(py) * width + px]; }
    };

    Rasterizer(int width, int height) : width_(width), height_(height) {}

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void quadTo(double cx, double cy, double x, double y);
    void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    // Subpaths close themselves; this only starts the next one from the same point.
    void close();

    // Fills with the rule; without antialiasing a pixel is in when at least half of it is.
    Mask mask(geometry::FillRule rule, bool antialias = true) const;

private:
    struct Line {
        double x0, y0, x1, y1;
    };
    void closeSubpath();

    int width_, height_;
    std::vector<Line> lines_;
    double startX_ = 0, startY_ = 0, x_ = 0, y_ = 0;
    bool open_ = false;
};

} // namespace platform::graphics
