/*
 * Turns a path into an 8-bit coverage mask. The drawing calls track a current point and a subpath
 * start and reduce everything, curves included, to straight edges in lines_. mask then leaves that
 * state untouched: it finds the box the edges cover within the canvas, adds each edge's signed
 * area to a grid of cells, and sums every row from left to right to get the winding that the fill
 * rule turns into coverage.
 */
#include "Platform/Graphics/Rasterizer.hpp"

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

// Flattening keeps chords within a twentieth of a pixel of the curve: a coarser polygon loses
// visible area along long curved edges.
constexpr double flatness = 0.05;
constexpr int maxCurveSteps = 256;

// Chord error falls with the square of the step count, hence the root. The factor turns a control
// polygon's second difference into that error for one step: 0.25 for quadratics, 0.75 for cubics.
// A quadratic with a difference of 8 gives sqrt(8 * 0.25 / 0.05) = 6.3, so 7 steps.
int curveSteps(double secondDifference, double factor)
{
    double steps = std::ceil(std::sqrt(secondDifference * factor / flatness));
    // Negated so that NaN, like a straight curve's 0, gives one step.
    if (!(steps >= 1)) return 1;
    return static_cast<int>(std::min<double>(steps, maxCurveSteps));
}

} // namespace

void Rasterizer::moveTo(double x, double y)
{
    // Filling treats every subpath as closed, so the previous one gets its closing edge before the
    // start point is replaced.
    closeSubpath();
    startX_ = x_ = x;
    startY_ = y_ = y;
    open_ = true;
}

void Rasterizer::lineTo(double x, double y)
{
    if (!open_) {
        moveTo(x, y);
        return;
    }
    // A horizontal edge spans no height and adds no area; leaving it out also keeps mask from
    // dividing by zero for the slope.
    if (y != y_) lines_.push_back({x_, y_, x, y});
    x_ = x;
    y_ = y;
}

void Rasterizer::quadTo(double cx, double cy, double x, double y)
{
    if (!open_) moveTo(cx, cy);
    // Copied because each lineTo below moves the current point.
    double x0 = x_, y0 = y_;
    int n = curveSteps(std::hypot(x0 - 2 * cx + x, y0 - 2 * cy + y), 0.25);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        lineTo(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
    }
}

void Rasterizer::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    if (!open_) moveTo(c1x, c1y);
    double x0 = x_, y0 = y_;
    double dd = std::max(std::hypot(x0 - 2 * c1x + c2x, y0 - 2 * c1y + c2y),
                         std::hypot(c1x - 2 * c2x + x, c1y - 2 * c2y + y));
    int n = curveSteps(dd, 0.75);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        lineTo(a * x0 + b * c1x + c * c2x + d * x, a * y0 + b * c1y + c * c2y + d * y);
    }
}

void Rasterizer::close()
{
    closeSubpath();
    x_ = startX_;
    y_ = startY_;
    // A lineTo straight after close starts a new subpath from the same start point.
    open_ = true;
}

void Rasterizer::closeSubpath()
{
    // open_ must still be set here, or lineTo would start a new subpath instead of adding the
    // closing edge.
    if (open_ && (x_ != startX_ || y_ != startY_)) lineTo(startX_, startY_);
    open_ = false;
}

Rasterizer::Mask Rasterizer::mask(geometry::FillRule rule, bool antialias) const
{
    // An open last subpath closes implicitly.
    std::vector<Line> lines = lines_;
    // Added to the copy only, so the path can be continued after a mask is taken.
    if (open_ && y_ != startY_) lines.push_back({x_, y_, startX_, startY_});

    double minX = width_, minY = height_, maxX = 0, maxY = 0;
    for (const Line& l : lines) {
        if (!std::isfinite(l.x0) || !std::isfinite(l.y0) || !std::isfinite(l.x1) || !std::isfinite(l.y1))
            return {};
        minX = std::min({minX, l.x0, l.x1});
        maxX = std::max({maxX, l.x0, l.x1});
        minY = std::min({minY, l.y0, l.y1});
        maxY = std::max({maxY, l.y0, l.y1});
    }
    Mask out;
    // Edges left of the box still count: everything right of them is inside.
    out.x = std::clamp(static_cast<int>(std::floor(minX)), 0, width_);
    out.y = std::clamp(static_cast<int>(std::floor(minY)), 0, height_);
    int x1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, width_);
    int y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, height_);
    out.width = x1 - out.x;
    out.height = y1 - out.y;
    if (out.isEmpty() || lines.empty()) return {};

    // Each edge adds its signed area to the cells it passes; a running sum along a row then
    // gives each pixel's winding-weighted coverage.
    int stride = out.width + 2;
    // Two spare cells per row: an edge clamped to the right side has loCell equal to the width and
    // still writes the cell after it.
    std::vector<float> area(static_cast<size_t>(stride) * out.height, 0.0f);
    double left = out.x, right = x1;
    for (Line l : lines) {
        // Edges are turned to run towards larger y, and dir remembers the original direction as
        // the sign of the winding.
        double dir = 1;
        if (l.y0 > l.y1) {
            std::swap(l.x0, l.x1);
            std::swap(l.y0, l.y1);
            dir = -1;
        }
        double dxdy = (l.x1 - l.x0) / (l.y1 - l.y0);
        int rowStart = std::max(out.y, static_cast<int>(std::floor(l.y0)));
        int rowEnd = std::min(y1, static_cast<int>(std::ceil(l.y1)));
        for (int row = rowStart; row < rowEnd; ++row) {
            double top = std::max<double>(row, l.y0), bottom = std::min<double>(row + 1, l.y1);
            double dy = bottom - top;
            if (dy <= 0) continue;
            double xa = l.x0 + (top - l.y0) * dxdy, xb = l.x0 + (bottom - l.y0) * dxdy;
            if (!std::isfinite(xa) || !std::isfinite(xb)) continue;
            // Beyond the box's sides an edge only matters as a vertical one on the side.
            xa = std::clamp(xa, left, right) - left;
            xb = std::clamp(xb, left, right) - left;
            float* cells = &area[static_cast<size_t>(row - out.y) * stride];
            double d = dy * dir;
            double lo = std::min(xa, xb), hi = std::max(xa, xb);
            int loCell = static_cast<int>(std::floor(lo));
            int hiCell = static_cast<int>(std::ceil(hi));
            // Within one column, the edge splits its height by its mean position. From 0.2 to 0.6
            // at full height, mid is 0.4: the cell gets 0.6 and the next 0.4, so the running sum
            // is 0.6 in this pixel and 1 to its right.
            if (hiCell <= loCell + 1) {
                double mid = 0.5 * (xa + xb) - loCell;
                cells[loCell] += static_cast<float>(d * (1 - mid));
                cells[loCell + 1] += static_cast<float>(d * mid);
                continue;
            }
            // Across several columns, s is the share of the height per column, and a0 and am are
            // the triangles in the first and last. From 0.5 to 2.5, s is 0.5 and the cells get
            // 0.0625, 0.4375, 0.4375 and 0.0625. They must add up to d, or the error would smear
            // along the rest of the row.
            double s = 1 / (hi - lo);
            double loFrac = lo - loCell;
            double a0 = 0.5 * s * (1 - loFrac) * (1 - loFrac);
            double hiFrac = hi - hiCell + 1;
            double am = 0.5 * s * hiFrac * hiFrac;
            cells[loCell] += static_cast<float>(d * a0);
            if (hiCell == loCell + 2) {
                cells[loCell + 1] += static_cast<float>(d * (1 - a0 - am));
            } else {
                double a1 = s * (1.5 - loFrac);
                cells[loCell + 1] += static_cast<float>(d * (a1 - a0));
                for (int c = loCell + 2; c < hiCell - 1; ++c)
                    cells[c] += static_cast<float>(d * s);
                double a2 = a1 + (hiCell - loCell - 3) * s;
                cells[hiCell - 1] += static_cast<float>(d * (1 - a2 - am));
            }
            cells[hiCell] += static_cast<float>(d * am);
        }
    }

    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    bool evenOdd = rule == geometry::FillRule::evenOdd;
    for (int row = 0; row < out.height; ++row) {
        const float* cells = &area[static_cast<size_t>(row) * stride];
        std::uint8_t* dst = &out.coverage[static_cast<size_t>(row) * out.width];
        float winding = 0;
        for (int c = 0; c < out.width; ++c) {
            winding += cells[c];
            // The sign only tells the outline's direction, which neither rule cares about.
            float cover = std::abs(winding);
            if (evenOdd) {
                // Folds the winding into a wave of period 2: 1.25 gives 0.75, and 2 gives 0, a
                // hole.
                cover = std::fmod(cover, 2.0f);
                if (cover > 1) cover = 2 - cover;
            } else {
                cover = std::min(cover, 1.0f);
            }
            if (!antialias) cover = cover >= 0.5f ? 1.0f : 0.0f;
            dst[c] = static_cast<std::uint8_t>(cover * 255 + 0.5f);
        }
    }
    return out;
}

} // namespace platform::graphics
