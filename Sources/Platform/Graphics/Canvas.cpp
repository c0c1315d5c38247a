/*
 * Draws paths, images, gradients and text into a Bitmap through a stack of saved states and a
 * stack of surfaces, the target at the bottom and open transparency layers above. Fills and
 * strokes become a coverage mask in pixels, which is blended straight into the pixels in the plain
 * case and otherwise goes through Qt. Images, text and gradients go through Impl::draw, which
 * brings the surface's painter in line with the current state and adds any shadow. State setters
 * only record values; they reach the painter at the next draw. Layers must be ended in reverse
 * order, and the destructor ends those left open.
 */
#include "Platform/Graphics/Canvas.hpp"

#include "Platform/Graphics/GaussianBlur.hpp"
#include "Platform/Graphics/Private/FontFace.hpp"
#include "Platform/Graphics/Private/QtImage.hpp"
#include "Platform/Graphics/Rasterizer.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform::graphics {

using geometry::AffineTransform;
using geometry::FillRule;
using geometry::Path;
using geometry::PathElement;
using geometry::Point;
using geometry::Rect;

namespace {

// Both sides use x' = a·x + c·y + tx and y' = b·x + d·y + ty, so the six values pass over in the
// same order.
QTransform qtTransform(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

QColor qtColor(Color c)
{
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

QPointF qtPoint(Point p) { return {p.x, p.y}; }

// Qt stores a quadratic curve as a cubic one, so a path built here holds only moves, lines and
// cubics, which is all that coverage() has to read.
QPainterPath qtPath(const Path& path, FillRule rule)
{
    QPainterPath out;
    out.setFillRule(rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const PathElement& e : path.elements()) {
        switch (e.kind) {
        case PathElement::Kind::move:
            out.moveTo(qtPoint(e.points[0]));
            break;
        case PathElement::Kind::line:
            out.lineTo(qtPoint(e.points[0]));
            break;
        case PathElement::Kind::quad:
            out.quadTo(qtPoint(e.points[0]), qtPoint(e.points[1]));
            break;
        case PathElement::Kind::cubic:
            out.cubicTo(qtPoint(e.points[0]), qtPoint(e.points[1]), qtPoint(e.points[2]));
            break;
        case PathElement::Kind::close:
            out.closeSubpath();
            break;
        }
    }
    return out;
}

QPainter::CompositionMode qtMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::normal:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::sourceAtop:
        return QPainter::CompositionMode_SourceAtop;
    case BlendMode::clear:
        return QPainter::CompositionMode_Clear;
    case BlendMode::copy:
        return QPainter::CompositionMode_Source;
    case BlendMode::multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::plusLighter:
        return QPainter::CompositionMode_Plus;
    }
    return QPainter::CompositionMode_SourceOver;
}

// A pixel as one word, red in the low byte, so that two channels scale in one multiply.
std::uint32_t packed(Pixel p)
{
    return p.r | (std::uint32_t(p.g) << 8) | (std::uint32_t(p.b) << 16) | (std::uint32_t(p.a) << 24);
}
Pixel unpacked(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
// Every channel times k / 255, rounded.
std::uint32_t scaledPixel(std::uint32_t v, unsigned k)
{
    // Two channels sit 16 bits apart and are multiplied at once. A product is at most 255 · 255 =
    // 65025, and the rounding terms add at most 254 + 128, so nothing carries into the neighbour
    // as long as k is at most 255. For channel 200 and k = 128: 25600 + 100 + 128 = 25828, and the
    // shift by 8 leaves 100.
    std::uint32_t even = (v & 0x00ff00ffu) * k;
    even = ((even + ((even >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    std::uint32_t odd = ((v >> 8) & 0x00ff00ffu) * k;
    // No shift back here: green and alpha belong in the upper byte of each half, where the result
    // already stands.
    odd = (odd + ((odd >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return even | odd;
}

// A premultiplied colour table of a gradient, for per-pixel lookups.
class GradientTable {
public:
    explicit GradientTable(const Gradient& g)
    {
        // The first and last entries are exactly the colours at 0 and 1, hence the division by the
        // size minus one.
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i] = Pixel::premultiplied(g.colorAt(double(i) / (entries_.size() - 1)));
    }
    Pixel at(double t) const
    {
        // Positions outside 0…1 take the end colours, which is how an extended gradient continues
        // past its ends. A position of 0.25 reads entry 256 (255.75 rounded).
        double clamped = std::clamp(t, 0.0, 1.0);
        return entries_[static_cast<size_t>(std::lround(clamped * (entries_.size() - 1)))];
    }

private:
    std::array<Pixel, 1024> entries_{};
};

// Qt's own antialiased fill slows down badly on outlines with many long edges, so shapes are
// rasterised here and only composited by Qt.
Rasterizer::Mask coverage(const QPainterPath& device, FillRule rule, bool antialias, int width, int height)
{
    Rasterizer r(width, height);
    for (int i = 0; i < device.elementCount(); ++i) {
        QPainterPath::Element e = device.elementAt(i);
        if (e.isMoveTo()) {
            r.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            r.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < device.elementCount()) {
            // Qt keeps a cubic as three elements in a row: this one is the first control point,
            // the next two are the second control point and the end. The loop then skips those two
            // so they are not read as elements of their own.
            QPainterPath::Element c2 = device.elementAt(i + 1), end = device.elementAt(i + 2);
            r.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
    }
    return r.mask(rule, antialias);
}

// Composites a colour through the coverage with the painter's blend mode. Clear and copy also
// reach the pixels the coverage only partly covers, as they would with any other mode.
void paintCoverage(QPainter& p, const Rasterizer::Mask& mask, Color color)
{
    if (mask.isEmpty()) return;
    Pixel tint = Pixel::premultiplied(color);
    auto image = [&](Pixel c) {
        QImage out(mask.width, mask.height, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < mask.height; ++y) {
            auto* row = reinterpret_cast<Pixel*>(out.scanLine(y));
            const std::uint8_t* cover = &mask.coverage[static_cast<size_t>(y) * mask.width];
            for (int x = 0; x < mask.width; ++x) {
                unsigned k = cover[x];
                auto scaled = [k](std::uint8_t v) { return static_cast<std::uint8_t>((v * k + 127) / 255); };
                row[x] = {scaled(c.r), scaled(c.g), scaled(c.b), scaled(c.a)};
            }
        }
        return out;
    };
    QPainter::CompositionMode mode = p.compositionMode();
    p.resetTransform();
    QPointF at(mask.x, mask.y);
    if (mode == QPainter::CompositionMode_Clear || mode == QPainter::CompositionMode_Source) {
        // Drawn directly, Clear or Source would also act on the uncovered pixels of the mask's
        // rectangle. Removing the coverage's share first and then adding the colour's share gives
        // old · (1 − k) + colour · k, so a pixel with no coverage keeps its value.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(at, image({0, 0, 0, 255}));
        if (mode == QPainter::CompositionMode_Source) {
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(at, image(tint));
        }
        p.setCompositionMode(mode);
        return;
    }
    p.drawImage(at, image(tint));
}

struct State {
    AffineTransform transform;
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 10;
    double dashPhase = 0;
    std::vector<double> dash;
    double alpha = 1;
    BlendMode blend = BlendMode::normal;
    std::optional<Shadow> shadow;
    Interpolation interpolation = Interpolation::medium;
    bool antialias = true;
    bool flipped = false;
    // Clip paths in pixels, all of which apply; shared by the saved states that have them.
    std::shared_ptr<const std::vector<QPainterPath>> clips;
    // Names the clip list: 0 is no clip, and addClip gives each new list a fresh number. Equal
    // numbers therefore mean equal clips, and prepare can skip setting them again.
    std::uint64_t clipID = 0;
};

// Where drawing goes: the target, or a transparency layer above it.
struct Surface {
    Bitmap storage; // a layer's own pixels; empty for the target
    QImage image;
    // Declared after the image and the storage, so it is destroyed before the pixels it paints on.
    std::unique_ptr<QPainter> painter;
    // The clipID the painter has now; the start value matches no state, so the first prepare sets
    // the clip.
    std::uint64_t appliedClip = ~std::uint64_t(0);
    size_t baseDepth = 1; // saved states below this belong to the surfaces underneath
    State outer;          // the state at the layer's begin, used to composite it
};

// The bounding box of the non-transparent pixels, as x, y, width, height; empty when none.
std::array<int, 4> opaqueBounds(const Bitmap& b)
{
    // Starts with an inside-out box, so x1 stays −1 when no pixel has alpha. A single pixel at (3,
    // 5) gives {3, 5, 1, 1}.
    int x0 = b.width(), y0 = b.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < b.height(); ++y) {
        const Pixel* row = &b.at(0, y);
        for (int x = 0; x < b.width(); ++x) {
            if (row[x].a == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = y;
        }
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

struct Canvas::Impl {
    Bitmap& target;
    std::vector<State> states{1};
    // Held by pointer because each painter refers to the image beside it, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<Surface>> surfaces;
    std::uint64_t nextClipID = 1;

    explicit Impl(Bitmap& t) : target(t)
    {
        auto root = std::make_unique<Surface>();
        // An empty target gets no painter, so whatever uses the painter must check drawable()
        // first.
        if (!target.isEmpty()) {
            root->image = qtView(target);
            root->painter = std::make_unique<QPainter>(&root->image);
        }
        surfaces.push_back(std::move(root));
    }

    State& state() { return states.back(); }
    Surface& surface() { return *surfaces.back(); }
    bool drawable() const { return !target.isEmpty(); }

    // Brings a surface's painter to the given state. Callers may leave the transform, opacity or
    // blend mode changed, since all three are set anew on each call.
    void prepare(Surface& s, const State& st)
    {
        QPainter& p = *s.painter;
        // Before the clip: Qt rasterises a clip path with the antialiasing set at that moment.
        setQuality(p, st);
        if (s.appliedClip != st.clipID) {
            // Clip paths are stored in pixels, so they must not go through the transform left by
            // the last draw.
            p.resetTransform();
            if (!st.clips || st.clips->empty()) {
                p.setClipping(false);
            } else {
                bool first = true;
                for (const QPainterPath& clip : *st.clips) {
                    p.setClipPath(clip, first ? Qt::ReplaceClip : Qt::IntersectClip);
                    first = false;
                }
            }
            s.appliedClip = st.clipID;
        }
        p.setOpacity(std::clamp(st.alpha, 0.0, 1.0));
        p.setCompositionMode(qtMode(st.blend));
        p.setWorldTransform(qtTransform(st.transform));
    }

    static void setQuality(QPainter& p, const State& st)
    {
        p.setRenderHint(QPainter::Antialiasing, st.antialias);
        p.setRenderHint(QPainter::TextAntialiasing, st.antialias);
        p.setRenderHint(QPainter::SmoothPixmapTransform, st.interpolation != Interpolation::none);
    }

    // Runs `paint` with the current state; a shadow needs the painted pixels first, so then the
    // shape is painted alone and composited after its blurred, tinted, offset copy.
    template <typename Paint> void draw(Paint&& paint)
    {
        if (!drawable()) return;
        const State& st = state();
        Surface& s = surface();
        if (!st.shadow || st.shadow->color.alpha <= 0) {
            prepare(s, st);
            paint(*s.painter);
            return;
        }
        Bitmap shape(target.width(), target.height());
        {
            QImage view = qtView(shape);
            // This painter gets neither clip, opacity nor blend mode: they apply later, when
            // shadow and shape are composited. The shadow is thus cast by the whole shape, even by
            // parts the clip hides.
            QPainter p(&view);
            setQuality(p, st);
            p.setWorldTransform(qtTransform(st.transform));
            paint(p);
        }
        auto [bx, by, bw, bh] = opaqueBounds(shape);
        prepare(s, st);
        QPainter& p = *s.painter;
        p.resetTransform();
        if (bw > 0) {
            Pixel tint = Pixel::premultiplied(st.shadow->color);
            Bitmap shadow(bw, bh);
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    unsigned a = shape.at(bx + x, by + y).a;
                    auto scaled = [a](std::uint8_t c) {
                        return static_cast<std::uint8_t>((c * a + 127) / 255);
                    };
                    shadow.at(x, y) = {scaled(tint.r), scaled(tint.g), scaled(tint.b), scaled(tint.a)};
                }
            }
            double sigma = st.shadow->blur / 2;
            int pad = gaussianBlurRadius(sigma);
            Bitmap blurred = gaussianBlur(shadow, sigma, true);
            // The blurred bitmap is larger than the shape's box by pad on each side, so its corner
            // moves back by pad. The transform has been reset, so the offset counts in pixels and
            // does not turn or scale with the drawing.
            p.drawImage(QPointF(bx - pad + st.shadow->offset.dx, by - pad + st.shadow->offset.dy),
                        qtView(static_cast<const Bitmap&>(blurred)));
        }
        p.drawImage(QPointF(0, 0), qtView(static_cast<const Bitmap&>(shape)));
    }

    // Fills through a coverage mask. Plain source-over and clear without clip or shadow, the bulk
    // of all drawing, blend straight into the pixels; the rest goes through Qt.
    void drawCoverage(const Rasterizer::Mask& mask, Color color)
    {
        if (!drawable() || mask.isEmpty()) return;
        const State& st = state();
        bool plain = (!st.shadow || st.shadow->color.alpha <= 0) && (!st.clips || st.clips->empty()) &&
                     (st.blend == BlendMode::normal || st.blend == BlendMode::clear);
        if (!plain) {
            draw([&](QPainter& p) { paintCoverage(p, mask, color); });
            return;
        }
        // The layer's or target's pixels are written directly, past the painter. The mask has to
        // lie within the canvas, because the row access below has no bounds check.
        Bitmap& pixels = surfaces.size() == 1 ? target : surface().storage;
        bool clearing = st.blend == BlendMode::clear;
        std::uint32_t tint = packed(Pixel::premultiplied(clearing ? Color::black() : color));
        unsigned alpha = static_cast<unsigned>(std::lround(std::clamp(st.alpha, 0.0, 1.0) * 255));
        for (int y = 0; y < mask.height; ++y) {
            const std::uint8_t* cover = &mask.coverage[static_cast<size_t>(y) * mask.width];
            Pixel* row = &pixels.at(mask.x, mask.y + y);
            for (int x = 0; x < mask.width; ++x) {
                // The state's alpha scales the coverage: at alpha 0.5 (128 of 255) a fully covered
                // pixel gets k = 128.
                unsigned k = alpha == 255 ? cover[x] : (cover[x] * alpha + 127) / 255;
                if (k == 0) continue;
                std::uint32_t source = scaledPixel(tint, k);
                std::uint32_t kept = scaledPixel(packed(row[x]), 255 - (source >> 24));
                // Adding whole words is possible because no channel can pass 255: a premultiplied
                // source channel is at most the source alpha, and the kept part at most 255 minus
                // it. White at k = 128 over opaque black gives 128 + 0 in each colour and 128 +
                // 127 = 255 in alpha. Clearing leaves out the source and only fades what was
                // there.
                row[x] = unpacked(clearing ? kept : source + kept);
            }
        }
    }

    // Adds a path to the current state's clips. The list is copied first, since saved states may
    // share the old one and must get it back on restore. The path is mapped to pixels now, so
    // later transform changes do not move the clip.
    void addClip(const QPainterPath& userPath)
    {
        State& st = state();
        auto clips = st.clips ? std::make_shared<std::vector<QPainterPath>>(*st.clips)
                              : std::make_shared<std::vector<QPainterPath>>();
        QPainterPath device = qtTransform(st.transform).map(userPath);
        device.setFillRule(userPath.fillRule());
        clips->push_back(device);
        st.clips = std::move(clips);
        st.clipID = nextClipID++;
    }

    // Paints every pixel inside the clip whose centre maps to a gradient position `at` gives.
    template <typename At> void drawGradient(const Gradient& g, At&& at)
    {
        if (!drawable()) return;
        const State& st = state();
        // The clips' bounding boxes only limit the pixels to compute; their exact outlines are
        // applied by draw below. A box from 10.2 to 20.7 gives columns 10 to 20, and boxes that do
        // not overlap end the method early.
        QRectF area(0, 0, target.width(), target.height());
        if (st.clips)
            for (const QPainterPath& clip : *st.clips)
                area = area.intersected(clip.boundingRect());
        int x0 = std::max(0, static_cast<int>(std::floor(area.left())));
        int y0 = std::max(0, static_cast<int>(std::floor(area.top())));
        int x1 = std::min(target.width(), static_cast<int>(std::ceil(area.right())));
        int y1 = std::min(target.height(), static_cast<int>(std::ceil(area.bottom())));
        if (x1 <= x0 || y1 <= y0) return;
        double det = st.transform.a * st.transform.d - st.transform.b * st.transform.c;
        // A transform that flattens the plane has no inverse, so no pixel could be mapped back to
        // the gradient.
        if (det == 0 || !std::isfinite(det)) return;
        AffineTransform toUser = st.transform.inverted();
        GradientTable table(g);
        Bitmap image(x1 - x0, y1 - y0);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Pixels for which `at` gives no position stay transparent in the image and so
                // leave the surface as it was under normal blending.
                if (auto t = at(toUser.apply(Point{x + 0.5, y + 0.5})))
                    image.at(x - x0, y - y0) = table.at(*t);
            }
        }
        draw([&](QPainter& p) {
            p.resetTransform();
            p.drawImage(QPointF(x0, y0), qtView(static_cast<const Bitmap&>(image)));
        });
    }
};

Canvas::Canvas(Bitmap& target) : impl_(std::make_unique<Impl>(target)) {}

// Open layers are composited first, otherwise their drawing would be lost; then the root painter
// is ended while the target's image still exists.
Canvas::~Canvas()
{
    while (impl_->surfaces.size() > 1)
        endTransparencyLayer();
    if (impl_->surface().painter) impl_->surface().painter->end();
}

int Canvas::width() const { return impl_->target.width(); }
int Canvas::height() const { return impl_->target.height(); }

void Canvas::save() { impl_->states.push_back(impl_->state()); }

void Canvas::restore()
{
    // Surplus calls do nothing: the bottom state stays, and inside a layer the states saved before
    // it are out of reach.
    if (impl_->states.size() > impl_->surface().baseDepth) impl_->states.pop_back();
}

void Canvas::translate(double dx, double dy) { concatenate(AffineTransform::translation(dx, dy)); }
void Canvas::rotate(double angle) { concatenate(AffineTransform::rotation(angle)); }
void Canvas::scale(double sx, double sy) { concatenate(AffineTransform::scale(sx, sy)); }
void Canvas::concatenate(const AffineTransform& t)
{
    impl_->state().transform = t.concatenating(impl_->state().transform);
}
AffineTransform Canvas::transform() const { return impl_->state().transform; }

void Canvas::setFillColor(Color c) { impl_->state().fill = c; }
void Canvas::setStrokeColor(Color c) { impl_->state().stroke = c; }
// A negative width becomes 0, which stroke() draws as a one-pixel line.
void Canvas::setLineWidth(double width) { impl_->state().lineWidth = std::max(0.0, width); }
void Canvas::setLineCap(LineCap cap) { impl_->state().cap = cap; }
void Canvas::setLineJoin(LineJoin join) { impl_->state().join = join; }
void Canvas::setMiterLimit(double limit) { impl_->state().miterLimit = std::max(1.0, limit); }
void Canvas::setLineDash(double phase, std::vector<double> lengths)
{
    // An empty list, a negative length or all zeros gives a solid line: {4, 0} is kept, {0, 0} and
    // {4, −1} are not.
    bool usable = std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0; }) &&
                  std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    impl_->state().dashPhase = phase;
    impl_->state().dash = usable ? std::move(lengths) : std::vector<double>{};
}
void Canvas::setAlpha(double alpha) { impl_->state().alpha = std::clamp(alpha, 0.0, 1.0); }
void Canvas::setBlendMode(BlendMode mode) { impl_->state().blend = mode; }
void Canvas::setShadow(const Shadow& shadow) { impl_->state().shadow = shadow; }
void Canvas::clearShadow() { impl_->state().shadow.reset(); }
void Canvas::setInterpolation(Interpolation quality) { impl_->state().interpolation = quality; }
void Canvas::setAntialiasing(bool on) { impl_->state().antialias = on; }

void Canvas::setFlipped(bool flipped) { impl_->state().flipped = flipped; }
bool Canvas::isFlipped() const { return impl_->state().flipped; }

void Canvas::fill(const Path& path, FillRule rule)
{
    if (!impl_->drawable()) return;
    const State& st = impl_->state();
    // The path is mapped to pixels before it is rasterised, so edges are smoothed at the target's
    // resolution whatever the scale.
    QPainterPath device = qtTransform(st.transform).map(qtPath(path, rule));
    Rasterizer::Mask mask = coverage(device, rule, st.antialias, width(), height());
    Color color = st.fill;
    impl_->drawCoverage(mask, color);
}

void Canvas::stroke(const Path& path)
{
    const State& st = impl_->state();
    static constexpr Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
    // Qt's plain miter join cuts long miters off at the limit; this one bevels them instead.
    static constexpr Qt::PenJoinStyle joins[] = {Qt::SvgMiterJoin, Qt::RoundJoin, Qt::BevelJoin};
    if (!impl_->drawable()) return;
    // A zero width is the thinnest line there is: one pixel, whatever the transform.
    bool hairline = !(st.lineWidth > 0);
    QTransform toDevice = qtTransform(st.transform);
    QPainterPathStroker stroker;
    stroker.setWidth(hairline ? 1 : st.lineWidth);
    // The caps and joins tables are indexed by enum value, so their order must follow that of
    // LineCap and LineJoin.
    stroker.setCapStyle(caps[static_cast<int>(st.cap)]);
    stroker.setJoinStyle(joins[static_cast<int>(st.join)]);
    stroker.setMiterLimit(st.miterLimit);
    double scale = hairline ? 1 : std::sqrt(std::abs(toDevice.determinant()));
    // The threshold applies before the outline is mapped, so it shrinks as the transform enlarges:
    // a scale of 4 (determinant 16) gives 0.0125, about 0.05 pixels after mapping. A zero
    // determinant keeps Qt's default and avoids dividing by zero.
    if (scale > 0) stroker.setCurveThreshold(0.05 / scale);
    if (!st.dash.empty()) {
        // Qt measures dashes in line widths and wants on/off pairs.
        double unit = hairline ? 1 : st.lineWidth;
        QList<qreal> pattern;
        // An odd list runs twice to make pairs: {3, 1, 2} at width 2 becomes 1.5, 0.5, 1, 1.5,
        // 0.5, 1. Gaps and dashes thereby swap roles in the second round.
        for (int repeat = 0; repeat < (st.dash.size() % 2 ? 2 : 1); ++repeat)
            for (double length : st.dash)
                pattern.append(length / unit);
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(st.dashPhase / unit);
    }
    QPainterPath outline = qtPath(path, FillRule::nonZero);
    // A hairline is stroked after mapping, so it stays one pixel wide. Other lines are stroked in
    // user space and then mapped, so an uneven scale also distorts the pen.
    QPainterPath device =
        hairline ? stroker.createStroke(toDevice.map(outline)) : toDevice.map(stroker.createStroke(outline));
    Rasterizer::Mask mask = coverage(device, FillRule::nonZero, st.antialias, width(), height());
    Color color = st.stroke;
    impl_->drawCoverage(mask, color);
}

void Canvas::fillRect(Rect r) { fill(Path::rect(r)); }
void Canvas::strokeRect(Rect r) { stroke(Path::rect(r)); }

void Canvas::clearRect(Rect r)
{
    if (!impl_->drawable()) return;
    State& st = impl_->state();
    Surface& s = impl_->surface();
    impl_->prepare(s, st);
    // Clearing ignores the state's alpha, blend mode and shadow but keeps its clip and transform.
    // The next prepare overwrites both settings.
    s.painter->setOpacity(1);
    s.painter->setCompositionMode(QPainter::CompositionMode_Clear);
    s.painter->fillPath(qtPath(Path::rect(r), FillRule::nonZero), Qt::black);
}

void Canvas::clip(const Path& path, FillRule rule) { impl_->addClip(qtPath(path, rule)); }
void Canvas::clip(Rect r) { clip(Path::rect(r)); }

void Canvas::drawLinearGradient(const Gradient& g, Point start, Point end, GradientExtension extension)
{
    geometry::Vector axis = end - start;
    double lengthSquared = axis.dx * axis.dx + axis.dy * axis.dy;
    // With start and end in one place there is no direction to measure along, and nothing is
    // painted.
    if (!(lengthSquared > 0)) return;
    impl_->drawGradient(g, [&](Point p) -> std::optional<double> {
        // The point's projection on the axis as a fraction of its length: from (0, 0) to (10, 0),
        // the point (2.5, 7) gives 25 / 100 = 0.25.
        double t = ((p.x - start.x) * axis.dx + (p.y - start.y) * axis.dy) / lengthSquared;
        if ((t < 0 && !extension.beforeStart) || (t > 1 && !extension.afterEnd)) return std::nullopt;
        return t;
    });
}

void Canvas::drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                                double endRadius, GradientExtension extension)
{
    // Circle t has centre c0 + t·dc and radius r0 + t·dr; a point takes the largest t whose
    // circle passes through it, among the t the extension allows.
    double cdx = endCenter.x - startCenter.x, cdy = endCenter.y - startCenter.y;
    double r0 = startRadius, dr = endRadius - startRadius;
    // Setting the distance to the moving centre equal to the moving radius gives a·t² − 2b·t + c =
    // 0, with b and c depending on the point.
    double a = cdx * cdx + cdy * cdy - dr * dr;
    auto allowed = [&](double t) {
        // A negative radius is no circle, though the squared equation yields such roots too.
        return r0 + t * dr >= 0 && (t >= 0 || extension.beforeStart) && (t <= 1 || extension.afterEnd);
    };
    impl_->drawGradient(g, [&](Point p) -> std::optional<double> {
        double px = p.x - startCenter.x, py = p.y - startCenter.y;
        double b = px * cdx + py * cdy + r0 * dr;
        double c = px * px + py * py - r0 * r0;
        // When the centres lie as far apart as the radii differ, the square term vanishes and one
        // root is left, c / (2b). Two identical circles also make b zero, so nothing is painted.
        if (std::abs(a) < 1e-12) {
            if (b == 0) return std::nullopt;
            double t = c / (2 * b);
            return allowed(t) ? std::optional(t) : std::nullopt;
        }
        double discriminant = b * b - a * c;
        if (discriminant < 0) return std::nullopt;
        double root = std::sqrt(discriminant);
        double t1 = (b + root) / a, t2 = (b - root) / a;
        // A negative a reverses the order of the roots. For concentric circles of radius 0 and 10
        // and a point 5 away, a = −100, b = 0 and c = 25 give −0.5 and 0.5; after the swap 0.5 is
        // tried first and taken.
        if (t1 < t2) std::swap(t1, t2);
        if (allowed(t1)) return t1;
        if (allowed(t2)) return t2;
        return std::nullopt;
    });
}

void Canvas::drawImage(const Bitmap& image, Rect destination)
{
    drawImage(image, Rect(0, 0, image.width(), image.height()), destination);
}

void Canvas::drawImage(const Bitmap& image, Rect source, Rect destination)
{
    if (image.isEmpty() || source.isEmpty() || destination.isEmpty()) return;
    const State& st = impl_->state();
    QImage view = qtView(image);
    QRectF from(source.minX(), source.minY(), source.width(), source.height());
    QRectF to(destination.minX(), destination.minY(), destination.width(), destination.height());
    // Bilinear sampling skips source pixels when shrinking a lot; average them first.
    const AffineTransform& t = st.transform;
    if (st.interpolation == Interpolation::high && t.b == 0 && t.c == 0) {
        int w = static_cast<int>(std::lround(std::abs(t.a) * to.width()));
        int h = static_cast<int>(std::lround(std::abs(t.d) * to.height()));
        // The target size is in pixels, without sign because the transform may mirror. An image
        // 400 wide is averaged first when drawn 100 wide (200 < 400), but not when drawn 200 wide.
        if (w > 0 && h > 0 && (w * 2 < from.width() || h * 2 < from.height())) {
            QImage shrunk = view.copy(from.toAlignedRect())
                                .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            impl_->draw([&](QPainter& p) {
                if (st.flipped) {
                    // Together with the scale this turns y into top + bottom − y: in a rectangle
                    // from 10 to 30, 10 and 30 trade places, so the image is mirrored without
                    // leaving its rectangle.
                    p.translate(0, to.top() + to.bottom());
                    p.scale(1, -1);
                }
                p.drawImage(to, shrunk, QRectF(0, 0, w, h));
            });
            return;
        }
    }
    impl_->draw([&](QPainter& p) {
        if (st.flipped) {
            // Row 0 of a bitmap is its bottom; in y-down space that is the rectangle's max y.
            p.translate(0, to.top() + to.bottom());
            p.scale(1, -1);
        }
        p.drawImage(to, view, from);
    });
}

void Canvas::drawImage(const BitmapView& image, Rect destination)
{
    if (image.isEmpty() || destination.isEmpty()) return;
    const State& st = impl_->state();
    // Wraps the caller's memory without copying it; the bytes are read before this method returns.
    // Unlike the bitmap overload, this one does no averaging before a strong reduction.
    QImage view(image.bytes, image.width, image.height, qsizetype(image.rowBytes),
                QImage::Format_RGBA8888_Premultiplied);
    QRectF to(destination.minX(), destination.minY(), destination.width(), destination.height());
    impl_->draw([&](QPainter& p) {
        if (st.flipped) {
            p.translate(0, to.top() + to.bottom());
            p.scale(1, -1);
        }
        p.drawImage(to, view);
    });
}

// Redirects drawing to a transparent bitmap of the canvas's size. Alpha, blend mode and shadow are
// kept in `outer` and reset inside, so they act once on the finished layer and not on each shape
// in it. Transform and clip carry on.
void Canvas::beginTransparencyLayer()
{
    save();
    auto layer = std::make_unique<Surface>();
    if (impl_->drawable()) {
        layer->storage = Bitmap(width(), height());
        layer->image = qtView(layer->storage);
        layer->painter = std::make_unique<QPainter>(&layer->image);
    }
    // Taken after the save, so restore() inside the layer cannot remove the layer's own state.
    layer->baseDepth = impl_->states.size();
    layer->outer = impl_->state();
    impl_->surfaces.push_back(std::move(layer));
    State& inner = impl_->state();
    inner.alpha = 1;
    inner.blend = BlendMode::normal;
    inner.shadow.reset();
}

// Composites the top layer onto the surface below; without an open layer it does nothing. The
// layer leaves the stack before draw runs, because draw paints on whichever surface is on top.
void Canvas::endTransparencyLayer()
{
    if (impl_->surfaces.size() < 2) return;
    std::unique_ptr<Surface> layer = std::move(impl_->surfaces.back());
    impl_->surfaces.pop_back();
    if (layer->painter) layer->painter->end();
    // Drops states saved in the layer and never restored. A layer begun at depth 1 has base depth
    // 2: a stray save makes 3, this cuts back to 2, and the restore at the end returns to 1.
    impl_->states.resize(layer->baseDepth);
    impl_->state() = layer->outer;
    impl_->draw([&](QPainter& p) {
        p.resetTransform();
        p.drawImage(QPointF(0, 0), qtView(static_cast<const Bitmap&>(layer->storage)));
    });
    restore();
}

void Canvas::drawText(std::string_view text, Point origin, const Font& font, double letterSpacing)
{
    if (text.empty()) return;
    QFont qfont = spacedFont(font, letterSpacing);
    QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QColor color = qtColor(impl_->state().fill);
    bool flipped = impl_->state().flipped;
    impl_->draw([&](QPainter& p) {
        // Glyphs are laid out y-down; turn them upright in our y-up space.
        p.translate(origin.x, origin.y);
        // The flip comes after the move to the origin, so glyphs turn about their own baseline and
        // stay in place. A flipped state is y-down already and needs none.
        if (!flipped) p.scale(1, -1);
        p.setFont(qfont);
        p.setPen(color);
        p.drawText(QPointF(0, 0), string);
    });
}

} // namespace platform::graphics
