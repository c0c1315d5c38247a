#pragma once

#include "Platform/Geometry/AffineTransform.hpp"
#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Gradient.hpp"
#include "Platform/Graphics/LineStyle.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace platform::graphics {

enum class BlendMode { normal, sourceAtop, clear, copy, multiply, screen, plusLighter };
// How drawn images are sampled: `none` takes the nearest pixel, `high` also averages down-scales.
enum class Interpolation { none, low, medium, high };

// A shadow under everything drawn: offset in pixels (y-up, not turned by the transform), blur in
// pixels (about twice the Gaussian sigma), and the shadow's colour.
struct Shadow {
    geometry::Vector offset;
    double blur = 0;
    Color color = Color::rgb(0, 0, 0, 1.0 / 3);
};

// 2-D drawing into a bitmap, y-up with the origin at its bottom-left pixel corner, one unit a
// pixel, antialiased. Drawing state is saved and restored as a stack; the bitmap must outlive the
// canvas and keep its size while it draws. Drawing into an empty bitmap does nothing.
class Canvas {
public:
    explicit Canvas(Bitmap& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;

    // Pushes the whole drawing state (transform, clip, colours, line, alpha, blend, shadow).
    void save();
    // Pops it; a restore without a matching save is ignored.
    void restore();

    void translate(double dx, double dy);
    void rotate(double angle);
    void scale(double sx, double sy);
    // Applies `t` before the current transform, as the other steps do.
    void concatenate(const geometry::AffineTransform& t);
    // User space to bitmap pixels.
    geometry::AffineTransform transform() const;

    void setFillColor(Color c);
    void setStrokeColor(Color c);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // The longest miter, as a multiple of the line width, before a join is bevelled.
    void setMiterLimit(double limit);
    // Alternating on and off lengths starting `phase` into the pattern; empty for solid lines.
    void setLineDash(double phase, std::vector<double> lengths);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setShadow(const Shadow& shadow);
    void clearShadow();
    void setInterpolation(Interpolation quality);
    void setAntialiasing(bool on);
    // Says the transform turns user space y-down (a flipped view draws so). Text then stays
    // upright, and images are drawn upright with their top row along the rectangle's top (its
    // minimum y). Saved with the state; off by default.
    void setFlipped(bool flipped);
    bool isFlipped() const;

    void fill(const geometry::Path& path, geometry::FillRule rule = geometry::FillRule::nonZero);
    void stroke(const geometry::Path& path);
    void fillRect(geometry::Rect r);
    void strokeRect(geometry::Rect r);
    // Makes the rectangle transparent, whatever the blend mode, alpha and shadow.
    void clearRect(geometry::Rect r);

    // Narrows the clip to the inside of the path.
    void clip(const geometry::Path& path, geometry::FillRule rule = geometry::FillRule::nonZero);
    void clip(geometry::Rect r);

    // Gradients fill the whole clip; where the extension is off they paint nothing beyond their
    // ends. The radial one blends between two circles, taking the largest matching circle.
    void drawLinearGradient(const Gradient& g, geometry::Point start, geometry::Point end,
                            GradientExtension extension = {});
    void drawRadialGradient(const Gradient& g, geometry::Point startCenter, double startRadius,
                            geometry::Point endCenter, double endRadius, GradientExtension extension = {});

    // The image scaled into the rectangle, its bottom row along the rectangle's bottom.
    void drawImage(const Bitmap& image, geometry::Rect destination);
    // The pixel rectangle `source` (y-up) of the image into `destination`.
    void drawImage(const Bitmap& image, geometry::Rect source, geometry::Rect destination);
    // Borrowed pixels scaled into the rectangle, read in place (no copy, rows as they are spaced).
    void drawImage(const BitmapView& image, geometry::Rect destination);

    // Until the matching end, drawing goes to a fresh transparent layer with alpha 1, normal
    // blending and no shadow; the end composites it with the state of the begin.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // One line of text in the fill colour, the baseline starting at `origin`; letters upright in
    // user space, kerned, `letterSpacing` added after each. Measure with `Font`.
    void drawText(std::string_view text, geometry::Point origin, const Font& font, double letterSpacing = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::graphics
