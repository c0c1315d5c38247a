/*
 * Walks a view tree from the root down and turns it into a back-to-front list of records, which
 * compositeInto can then paint into a bitmap. A transform to window pixels, a clip and an opacity
 * travel down through visit. Each view's bitmaps stay in its LayerCache between walks, so a view
 * is drawn again when it is marked dirty or shows at another scale or part. Generations and
 * changed rectangles tell the reader of the records which pixels are new. The records point into
 * those caches and at focusRing_, so they must be read before the next walk and while the views
 * live.
 */
#include "Platform/Shell/Private/LayerTree.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"
#include "Platform/Shell/Appearance.hpp"
#include "Platform/Shell/Private/LayerCache.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/View.hpp"

#include <algorithm>
#include <cmath>

namespace platform::shell {

using geometry::AffineTransform;
using geometry::Path;
using geometry::Rect;
using geometry::Size;
using graphics::Bitmap;
using graphics::Canvas;

namespace {

// Generations are unique across all layers, so a texture kept for a view that is gone never
// passes for a new view's at the same address.
std::uint64_t nextGeneration()
{
    // Counting starts at 1, so the 0 a new cache holds means nothing has been drawn yet.
    static std::uint64_t counter = 0;
    return ++counter;
}

// Whole pixels covering the rectangle.
Rect roundedOut(Rect r)
{
    // The 1e-6 slack absorbs rounding errors from the transforms: edges at 9.9999999 and
    // 20.0000001 give 10 to 20, not 9 to 21, while 10.2 to 12.5 still grows to 10 to 13.
    if (r.isNull()) return r;
    double x0 = std::floor(r.minX() + 1e-6), y0 = std::floor(r.minY() + 1e-6);
    double x1 = std::ceil(r.maxX() - 1e-6), y1 = std::ceil(r.maxY() - 1e-6);
    // Empty results become null, so callers need to test isNull alone.
    if (x1 <= x0 || y1 <= y0) return Rect::null();
    return {x0, y0, x1 - x0, y1 - y0};
}

// A zero or non-finite size would break the inverted transform in visit and the division by the
// bounds' width in addShadow. NaN sizes fail too, and a view that fails takes its subtree with it.
bool usable(const View& view)
{
    Rect f = view.frame(), b = view.bounds();
    auto finite = [](Rect r) {
        return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
               std::isfinite(r.size.height);
    };
    return finite(f) && finite(b) && f.size.width > 0 && f.size.height > 0 && b.size.width > 0 &&
           b.size.height > 0;
}

} // namespace

void LayerTree::update(View& root, Size pixels, double scale, const View* focusRingView)
{
    records_.clear();
    stats_ = {};
    // NaN fails the first test and infinity the second; both fall back to one pixel per point.
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    focusRingView_ = focusRingView;
    Rect window(0, 0, pixels.width, pixels.height);
    // The root's superview space is the window's points.
    visit(root, root.transformToSuperview().concatenating(AffineTransform::scale(scale_, scale_)), window, 1);
}

void LayerTree::updateSubtree(View& root, Size pixels, double scale)
{
    records_.clear();
    stats_ = {};
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    // No view matches null in visit, so a subtree drawn alone gets no focus ring.
    focusRingView_ = nullptr;
    // The frame is in points, so its origin is taken off before scaling: at scale 2, a frame at
    // (100, 50) starts at pixel (0, 0) instead of (200, 100).
    const Rect frame = root.frame();
    visit(root,
          root.transformToSuperview()
              .concatenating(AffineTransform::translation(-frame.minX(), -frame.minY()))
              .concatenating(AffineTransform::scale(scale_, scale_)),
          Rect(0, 0, pixels.width, pixels.height), 1);
}

void LayerTree::visit(View& view, const AffineTransform& toPixels, Rect clip, double alpha)
{
    // Returning here leaves the dirty rectangle as it is, so marks made on a hidden view are still
    // there when it shows again.
    if (view.isHidden() || !usable(view)) return;
    // Opacity multiplies down the tree: a view at 0.5 inside another at 0.5 is composited at 0.25.
    alpha *= view.alpha();
    View::LayerCache& cache = view.layerCache();
    Rect device = toPixels.apply(view.bounds());
    Rect shown = roundedOut(device.intersection(clip));

    // This runs before the view's own record so the shadow lies below it, and it doesn't depend on
    // `shown`: a shadow can reach into the clip while its view is outside.
    if (view.shadow().opacity > 0 && alpha > 0) addShadow(view, device, clip, alpha);

    bool isScene = dynamic_cast<SceneView*>(&view) != nullptr;
    bool hasLayer = view.backgroundColor().alpha > 0 ||
                    (view.borderWidth() > 0 && view.borderColor().alpha > 0) || view.drawsContent();
    if (isScene && !shown.isNull()) {
        LayerRecord record;
        record.kind = LayerRecord::Kind::scene;
        record.view = &view;
        record.deviceRect = device;
        record.clip = shown;
        record.alpha = alpha;
        records_.push_back(record);
    } else if (hasLayer && !shown.isNull() && alpha > 0) {
        double sx = std::abs(toPixels.a), sy = std::abs(toPixels.d);
        Rect visible = toPixels.inverted().apply(shown);
        // The bitmap holds just the visible part, so a change of that part, as when scrolling
        // uncovers more, means a full redraw even if nothing is marked.
        bool fresh =
            cache.bitmap.isEmpty() || cache.scaleX != sx || cache.scaleY != sy || cache.visible != visible;
        if (fresh || view.needsDisplay()) {
            Rect dirty = view.dirtyRect();
            Rect whole;
            Rect changed;
            if (!fresh && !dirty.isNull()) {
                // Only what was marked is drawn again, in place.
                whole = Rect(0, 0, cache.bitmap.width(), cache.bitmap.height());
                // Dirty is in bounds coordinates and the bitmap starts at shown's corner: with
                // shown at x = 40, a mark covering pixels 50 to 60 becomes 10 to 20 in the bitmap.
                Rect inDevice = toPixels.apply(dirty);
                changed = roundedOut(inDevice.offsetBy(-shown.minX(), -shown.minY()).intersection(whole));
                if (changed == whole) {
                    // All of it: cleared in place and drawn without a clip (clips take Canvas's slow path).
                    cache.bitmap.fill({});
                    view.redrawLayer(cache.bitmap, sx, sy, visible, Rect::null());
                } else if (!changed.isNull()) {
                    view.redrawLayer(cache.bitmap, sx, sy, visible, changed);
                }
            } else {
                cache.bitmap = view.drawLayer(sx, sy, visible);
                cache.visible = visible;
                cache.scaleX = sx;
                cache.scaleY = sy;
                whole = Rect(0, 0, cache.bitmap.width(), cache.bitmap.height());
                changed = whole;
            }
            // A mark outside the visible part changes no pixels, so the generation stays and
            // nothing is uploaded.
            if (!changed.isNull()) {
                cache.generation = nextGeneration();
                cache.uploadPixels = cache.uploadPixels.united(changed);
                ++stats_.viewsDrawn;
                stats_.pixelsDrawn += long(changed.width() * changed.height());
            }
        }
        LayerRecord record;
        record.view = &view;
        record.pixels = &cache.bitmap;
        record.generation = cache.generation;
        // A texture still at previousGeneration needs just changedPixels to catch up; equal
        // generations mean nothing changed.
        record.previousGeneration = cache.recordedGeneration;
        cache.recordedGeneration = cache.generation;
        record.changedPixels = cache.uploadPixels;
        record.deviceRect = {shown.minX(), shown.minY(), double(cache.bitmap.width()),
                             double(cache.bitmap.height())};
        record.clip = shown;
        record.alpha = alpha;
        records_.push_back(record);
        cache.uploadPixels = Rect::null();
    }
    // The view is drawn (or needs nothing); what it marked is done.
    view.dirty_ = Rect::null();

    // Without masksToBounds, children may draw outside this view, up to the clip it was given.
    Rect childClip = clip;
    if (view.masksToBounds()) childClip = childClip.intersection(device);
    if (!childClip.isNull() && !childClip.isEmpty())
        for (auto& child : view.subviews())
            visit(*child, child->transformToSuperview().concatenating(toPixels), childClip, alpha);

    // Added after the subviews so the ring lies above them, and with the outer clip so the view's
    // own masking doesn't cut it off.
    if (&view == focusRingView_) addFocusRing(view, toPixels, clip);
}

void LayerTree::addShadow(View& view, Rect device, Rect clip, double alpha)
{
    View::LayerCache& cache = view.layerCache();
    const LayerShadow& s = view.shadow();
    double scale = std::abs(device.width() / view.bounds().width());
    // The blur's sigma is half the radius in pixels: radius 8 at scale 2 gives 8.
    double sigma = std::max(0.0, s.radius) * scale / 2;
    Rect shape = roundedOut(device);
    if (shape.isNull() || shape.width() > 8192 || shape.height() > 8192) return;
    // Moving a view without changing its pixel size reuses the blurred bitmap; just the record's
    // position differs.
    if (cache.shadowDirty || cache.shadow.isEmpty() || cache.shadowPixels.size != shape.size) {
        cache.shadowGeneration = nextGeneration();
        Bitmap mask(int(shape.width()), int(shape.height()));
        Canvas canvas(mask);
        canvas.setFillColor(s.color.withAlpha(s.color.alpha * std::clamp(s.opacity, 0.0, 1.0)));
        double r = view.cornerRadius() * scale;
        // Keeps the fraction lost in rounding: a left edge at 10.25 is drawn at 0.25 in a mask
        // starting at 10.
        Rect local(device.minX() - shape.minX(), device.minY() - shape.minY(), device.width(),
                   device.height());
        canvas.fill(r > 0 ? Path::roundedRect(local, r) : Path::rect(local));
        cache.shadow = graphics::gaussianBlur(mask, sigma, true);
        cache.shadowDirty = false;
    }
    // The blurred bitmap's extra width is split evenly on both sides: 148 pixels for a shape of
    // 100 gives 24.
    int grow = (cache.shadow.width() - int(shape.width())) / 2;
    Rect at(shape.minX() - grow + std::round(s.offset.dx * scale_),
            shape.minY() - grow + std::round(s.offset.dy * scale_), cache.shadow.width(),
            cache.shadow.height());
    // Holds the unblurred shape's size, because the test for a redraw compares against that.
    cache.shadowPixels = {at.origin, shape.size};
    LayerRecord record;
    record.kind = LayerRecord::Kind::shadow;
    record.view = &view;
    record.pixels = &cache.shadow;
    record.generation = cache.shadowGeneration;
    record.changedPixels = {0, 0, double(cache.shadow.width()), double(cache.shadow.height())};
    record.deviceRect = at;
    record.clip = clip;
    record.alpha = alpha;
    records_.push_back(record);
}

void LayerTree::addFocusRing(const View& view, const AffineTransform& toPixels, Rect clip)
{
    Path mask = view.focusRingMask();
    if (mask.isEmpty()) return;
    // Four points of room on every side keep the stroke, which straddles the mask's outline,
    // inside the bitmap.
    Rect device = roundedOut(toPixels.apply(mask.boundingBox())).insetBy(-4 * scale_, -4 * scale_);
    if (device.isNull() || device.width() > 8192 || device.height() > 8192) return;
    focusRing_ = Bitmap(int(device.width()), int(device.height()));
    Canvas canvas(focusRing_);
    canvas.translate(-device.minX(), -device.minY());
    canvas.concatenate(toPixels);
    canvas.setStrokeColor(Appearance::focusRingColor());
    // The canvas already scales by toPixels, so the width is divided by that scale and comes out
    // as focusRingWidth times scale_ pixels, even in a scaled view.
    canvas.setLineWidth(Appearance::focusRingWidth * scale_ / std::max(1e-9, std::abs(toPixels.a)));
    canvas.stroke(mask);
    LayerRecord record;
    record.kind = LayerRecord::Kind::focusRing;
    record.view = &view;
    record.pixels = &focusRing_;
    // The ring is drawn anew on every walk, so it needs a new generation each time.
    record.generation = nextGeneration();
    record.changedPixels = {0, 0, device.width(), device.height()};
    record.deviceRect = device;
    record.clip = clip;
    records_.push_back(record);
}

void LayerTree::compositeInto(Bitmap& target, const std::vector<LayerRecord>& records)
{
    Canvas canvas(target);
    // Layer bitmaps are already at device resolution and placed on whole pixels, so smoothing
    // would just blur them.
    canvas.setInterpolation(graphics::Interpolation::none);
    for (const LayerRecord& r : records) {
        // Scene records carry no pixels and are passed over here.
        if (!r.pixels || r.pixels->isEmpty()) continue;
        // Saving and restoring keeps one record's clip and alpha from carrying over to the next.
        canvas.save();
        canvas.clip(r.clip);
        canvas.setAlpha(r.alpha);
        canvas.drawImage(*r.pixels, r.deviceRect);
        canvas.restore();
    }
}

} // namespace platform::shell
