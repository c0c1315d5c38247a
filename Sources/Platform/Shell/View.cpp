/*
 * Keeps a tree of rectangular views and does its geometry, layout, painting and event passing.
 * Changes only mark a view and ask the window to composite; layoutSubtreeIfNeeded, drawLayer and
 * redrawLayer do the work when called later. A parent owns its children through shared pointers
 * and a child points back with a raw one, so insertChecked, removeFromSuperview and the destructor
 * must keep the two in step. Conversion, hit testing and visibleRect all rest on
 * transformToSuperview, which maps bounds to the parent's bounds. Events a view doesn't handle
 * travel along nextResponder.
 */
#include "Platform/Shell/View.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Shell/PanGesture.hpp"
#include "Platform/Shell/Private/LayerCache.hpp"
#include "Platform/Shell/Window.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform::shell {

using geometry::AffineTransform;
using geometry::Path;
using geometry::Point;
using geometry::Rect;
using geometry::Size;
using graphics::Bitmap;
using graphics::Canvas;
using graphics::Color;

namespace {

// Layers larger than this on a side are cut to their visible part anyway; beyond it GL refuses.
constexpr int maximumLayerPixels = 16384;

// An infinite size would pass a plain check for being above zero, and a NaN origin would go
// unnoticed, so all four numbers are tested.
bool finite(Rect r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

std::string describe(const View& view)
{
    std::string name = view.identifier().empty() ? "a view" : "view '" + view.identifier() + "'";
    return name;
}

// Every view's layer state lives beside the view; a view is nothing without one.
thread_local bool baseDrawRan = false;

} // namespace

View::View(Rect frame) : cache_(std::make_unique<LayerCache>())
{
    frame_ = frame;
    bounds_ = Rect(0, 0, frame.size.width, frame.size.height);
}

// Children are shared and may outlive their parent; without this their raw superview_ would
// dangle.
View::~View()
{
    for (auto& child : subviews_)
        child->superview_ = nullptr;
}

// --- Geometry --------------------------------------------------------------------------------

bool View::hasUsableGeometry() const
{
    // Positive, finite sizes also make the scale in transformToSuperview nonzero, so it can be
    // inverted. Drawing and hit testing check this first.
    return finite(frame_) && finite(bounds_) && frame_.size.width > 0 && frame_.size.height > 0 &&
           bounds_.size.width > 0 && bounds_.size.height > 0;
}

void View::setFrame(Rect frame)
{
    if (frame == frame_) return;
    Size oldSize = bounds_.size;
    Size oldFrameSize = frame_.size;
    frame_ = frame;
    // Bounds normally follow the frame's size. If the caller gave them another size, the ratio is
    // kept: bounds 50 wide in a frame 100 wide become 100 when the frame grows to 200, still a
    // scale of 2. An old frame with a zero side has no ratio, so the bounds stay as they are.
    if (frame.size != oldFrameSize) {
        if (!boundsSetApart_)
            bounds_.size = frame.size;
        else if (oldFrameSize.width > 0 && oldFrameSize.height > 0)
            // Keeps the scale between frame and bounds the caller chose.
            bounds_.size = {bounds_.size.width * frame.size.width / oldFrameSize.width,
                            bounds_.size.height * frame.size.height / oldFrameSize.height};
    }
    // A frame that only moves skips this, so the layer is placed anew without being redrawn.
    if (bounds_.size != oldSize) boundsSizeChanged(oldSize);
    markRecomposite();
}

void View::setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
void View::setFrameSize(Size size) { setFrame({frame_.origin, size}); }

void View::setBounds(Rect bounds)
{
    // Worked out before the early return and from the sizes alone: giving the bounds the frame's
    // size again makes them follow the frame as before.
    boundsSetApart_ = bounds.size != frame_.size;
    if (bounds == bounds_) return;
    Size oldSize = bounds_.size;
    bool moved = bounds.origin != bounds_.origin;
    bounds_ = bounds;
    if (bounds.size != oldSize) boundsSizeChanged(oldSize);
    // A new origin, as in scrolling, shifts what the layer shows even though its size is the same.
    // A new size has already been marked by boundsSizeChanged.
    if (moved) setNeedsDisplay();
    markRecomposite();
}

void View::setBoundsOrigin(Point origin) { setBounds({origin, bounds_.size}); }
void View::setBoundsSize(Size size) { setBounds({bounds_.origin, size}); }

// Children are resized at once, from the old size, while layout is only marked for later. A
// layout() that places children therefore has the last word over autoresizing.
void View::boundsSizeChanged(Size oldSize)
{
    resizeSubviews(oldSize);
    setNeedsLayout();
    setNeedsDisplay();
}

void View::resizeSubviews(Size oldBoundsSize)
{
    if (!autoresizesSubviews_) return;
    for (auto& child : subviews_)
        child->applyAutoresizing(oldBoundsSize, bounds_.size);
}

// Example: a superview grows from 200 to 300 wide around a child at x 20, 100 wide, with its width
// and right margin flexible. The flexible lengths are 100 and 80, so the width takes 100/180 of
// the added 100 and becomes about 155.6; x stays 20 and the margin gets the rest.
void View::applyAutoresizing(Size oldSuper, Size newSuper)
{
    if (autoresizing_ == viewNotSizable) return;
    // Shares a change of the superview's size among the flexible parts of one axis, in
    // proportion to their present lengths (evenly when they are all zero).
    auto share = [](double delta, double lo, double size, double hi, bool flexLo, bool flexSize,
                    bool flexHi) {
        // A child that overhangs an edge has a negative margin there. It counts as zero, or the
        // shares would have the wrong sign or exceed the whole.
        double parts[3] = {flexLo ? std::max(lo, 0.0) : 0, flexSize ? std::max(size, 0.0) : 0,
                           flexHi ? std::max(hi, 0.0) : 0};
        int count = int(flexLo) + int(flexSize) + int(flexHi);
        double total = parts[0] + parts[1] + parts[2];
        struct Out {
            double lo, size;
        } out{lo, size};
        if (count == 0) return out;
        auto fraction = [&](int i, bool flex) {
            return !flex ? 0.0 : total > 0 ? parts[i] / total : 1.0 / count;
        };
        out.lo = lo + delta * fraction(0, flexLo);
        // A large shrink could take off more than the length there is, so the size stops at zero.
        out.size = std::max(0.0, size + delta * fraction(1, flexSize));
        return out;
    };
    Rect f = frame_;
    auto x = share(newSuper.width - oldSuper.width, f.origin.x, f.size.width,
                   oldSuper.width - f.origin.x - f.size.width, autoresizing_ & viewMinXMargin,
                   autoresizing_ & viewWidthSizable, autoresizing_ & viewMaxXMargin);
    auto y = share(newSuper.height - oldSuper.height, f.origin.y, f.size.height,
                   oldSuper.height - f.origin.y - f.size.height, autoresizing_ & viewMinYMargin,
                   autoresizing_ & viewHeightSizable, autoresizing_ & viewMaxYMargin);
    // Going through setFrame carries the change on to the child's own subviews.
    setFrame({x.lo, y.lo, x.size, y.size});
}

// Orientation is painted into the layer and also enters the children's transforms, so both a
// redraw and a new composite are needed.
void View::setFlipped(bool flipped)
{
    if (flipped_ == flipped) return;
    flipped_ = flipped;
    setNeedsDisplay();
    markRecomposite();
}

void View::setHidden(bool hidden)
{
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    // The flag is set first, so the window sees the new state when it is told.
    if (window_) window_->viewVisibilityChanged(*this);
    markRecomposite();
    accessibilityChanged();
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_) return true;
    return false;
}

// Carries the rectangle up the tree, cutting it at ancestors that mask and at the root, then maps
// the rest back. Example, unflipped and unscaled: a view 500 tall at y -200 in a masking parent
// 100 tall covers -200 to 300, is cut to 0 to 100 and gives 200 to 300 in its own bounds. Hidden
// flags are not looked at.
geometry::Rect View::visibleRect() const
{
    // Views only translate and scale, so a rectangle maps to a rectangle both ways.
    AffineTransform toAncestor = AffineTransform::identity();
    Rect shown = bounds_;
    for (const View* v = this; v->superview_; v = v->superview_) {
        shown = v->transformToSuperview().apply(shown);
        toAncestor = toAncestor.concatenating(v->transformToSuperview());
        const View* up = v->superview_;
        if (up->masksToBounds_ || !up->superview_) shown = shown.intersection(up->bounds_);
        if (shown.isNull()) return Rect::null();
    }
    return toAncestor.inverted().apply(shown).intersection(bounds_);
}

void View::setAlpha(double alpha)
{
    // A NaN would pass through clamp unchanged and differ from every alpha_, so it must be
    // replaced before both.
    if (!std::isfinite(alpha)) alpha = 1;
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    markRecomposite();
}

// --- Tree ------------------------------------------------------------------------------------

bool View::isDescendantOf(const View& other) const
{
    for (const View* v = this; v; v = v->superview_)
        if (v == &other) return true;
    return false;
}

// The other ways to add a view end here. A null view is ignored, and the check for a cycle, which
// also catches adding a view to itself, throws before anything has changed.
void View::insertChecked(std::shared_ptr<View> view, size_t index)
{
    if (!view) return;
    if (isDescendantOf(*view))
        throw std::logic_error("cannot add " + describe(*view) + " into its own subtree under " +
                               describe(*this));
    // The index counts positions before the view is taken out. Moving A to 2 in A, B, C leaves B,
    // C after the erase, so the index drops to 1 and the result is B, A, C.
    if (view->superview_ == this) {
        auto at = std::find(subviews_.begin(), subviews_.end(), view);
        size_t old = size_t(at - subviews_.begin());
        subviews_.erase(at);
        if (index > old) --index;
    } else if (view->superview_) {
        view->removeFromSuperview();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    view->superview_ = this;
    // The superview is set by now, so the hooks that follow find the view in its new place.
    if (view->window_ != window_) view->setWindowRecursive(window_);
    view->didMoveToSuperview();
    markRecomposite();
    accessibilityChanged();
}

void View::addSubview(std::shared_ptr<View> view) { insertChecked(std::move(view), subviews_.size()); }
void View::insertSubview(std::shared_ptr<View> view, size_t index) { insertChecked(std::move(view), index); }

// Later in the list means further in front. With a null sibling, or one that isn't a child here,
// the view goes in front of all children or behind them all.
void View::addSubview(std::shared_ptr<View> view, bool above, const View* sibling)
{
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    if (!sibling || at == subviews_.end()) {
        insertChecked(std::move(view), above ? subviews_.size() : 0);
        return;
    }
    size_t index = size_t(at - subviews_.begin()) + (above ? 1 : 0);
    insertChecked(std::move(view), index);
}

void View::removeFromSuperview()
{
    View* parent = superview_;
    // Without a parent there is nothing to undo, so a second call is harmless.
    if (!parent) return;
    // Kept alive until the removal is complete, whoever held it.
    std::shared_ptr<View> keep = shared_from_this();
    // The window is told while the view is still linked into the tree, so it can still follow
    // superview_ and window_.
    if (window_) window_->viewWillLeave(*this);
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    superview_ = nullptr;
    setWindowRecursive(nullptr);
    didMoveToSuperview();
    parent->markRecomposite();
    parent->accessibilityChanged();
}

void View::removeAllSubviews()
{
    // Iterates over a copy, because each removal erases from subviews_.
    auto children = subviews_;
    for (auto& child : children)
        child->removeFromSuperview();
}

void View::setWindowRecursive(Window* window)
{
    // Stopping here relies on a whole subtree sharing one window, which insertion and removal keep
    // up by passing the change down.
    if (window_ == window) return;
    window_ = window;
    // A new window may show the layer at another scale; it is redrawn there.
    *cache_ = LayerCache{};
    dirty_ = bounds_;
    for (auto& child : subviews_)
        child->setWindowRecursive(window);
    // Comes after the loop, so descendants have had their own hook before this view gets its.
    didMoveToWindow();
    if (window_) window_->setNeedsComposite();
}

// Searches depth first, starting with the view itself, and returns the first match.
View* View::viewWithIdentifier(const std::string& identifier)
{
    if (identifier_ == identifier) return this;
    for (auto& child : subviews_)
        if (View* found = child->viewWithIdentifier(identifier)) return found;
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(const std::string& identifier)
{
    // Asks the virtual accessibility(), so an identifier supplied by an override is found too. An
    // empty one matches nothing, or the first unnamed view would be returned.
    if (!identifier.empty() && accessibility().identifier == identifier) return this;
    for (auto& child : subviews_)
        if (View* found = child->viewWithAccessibilityIdentifier(identifier)) return found;
    return nullptr;
}

// --- Layout ----------------------------------------------------------------------------------

void View::setNeedsLayout()
{
    needsLayout_ = true;
    if (window_) window_->setNeedsComposite();
}

void View::layoutSubtreeIfNeeded()
{
    // layout() may take this view out of its parent, which could drop the last reference to it.
    std::shared_ptr<View> keep = shared_from_this();
    if (needsLayout_) {
        // Cleared before the call, so a setNeedsLayout made during layout() is kept for the next
        // pass instead of being wiped.
        needsLayout_ = false;
        layout();
        if (window_) window_->countLayout();
    }
    // Parents go first, so children whose size was just changed are laid out in the same pass. The
    // copy and the superview check allow for layouts that add, remove or move siblings.
    auto children = subviews_;
    for (auto& child : children)
        if (child->superview_ == this) child->layoutSubtreeIfNeeded();
}

// --- Drawing ---------------------------------------------------------------------------------

void View::setNeedsDisplay() { setNeedsDisplay(bounds_); }

void View::setNeedsDisplay(Rect rect)
{
    // A null rectangle would add nothing and a non-finite one would spoil the union, so both widen
    // to the whole bounds.
    if (rect.isNull() || !finite(rect)) rect = bounds_;
    dirty_ = dirty_.united(rect.standardized());
    displayMarked();
    if (window_) window_->setNeedsComposite();
}

// For changes of place, order, alpha or shadow: the painted layer stays valid and only has to be
// combined with the others again.
void View::markRecomposite()
{
    if (window_) window_->setNeedsComposite();
}

// The flag tells drawsContent that no override ran. An override must not call this one, or its
// view would be taken for one that draws nothing.
void View::draw(Canvas&, Rect) { baseDrawRan = true; }

// The answer is found once and then kept in the cache. An override of draw must therefore cope
// with a call outside normal painting, with an empty canvas and a null rectangle.
bool View::drawsContent() const
{
    if (!cache_->drawsNothing) {
        // Probing on an empty bitmap draws nothing and shows whether `draw` is the base one.
        Bitmap none;
        Canvas probe(none);
        baseDrawRan = false;
        const_cast<View*>(this)->draw(probe, Rect::null());
        cache_->drawsNothing = baseDrawRan;
    }
    return !*cache_->drawsNothing;
}

void View::setBackgroundColor(Color color)
{
    if (color == background_) return;
    background_ = color;
    setNeedsDisplay();
}

void View::setCornerRadius(double radius)
{
    if (!std::isfinite(radius) || radius < 0) radius = 0;
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    // The shadow's outline depends on the corners, so its cached form is out of date as well.
    cache_->shadowDirty = true;
    setNeedsDisplay();
}

void View::setMasksToBounds(bool masks)
{
    if (masks == masksToBounds_) return;
    masksToBounds_ = masks;
    // The clip is applied while painting, so the layer has to be painted again.
    setNeedsDisplay();
}

void View::setBorderWidth(double width)
{
    if (!std::isfinite(width) || width < 0) width = 0;
    if (width == borderWidth_) return;
    borderWidth_ = width;
    setNeedsDisplay();
}

void View::setBorderColor(Color color)
{
    if (color == borderColor_) return;
    borderColor_ = color;
    // With no border the colour isn't painted, and the layer is still right.
    if (borderWidth_ > 0) setNeedsDisplay();
}

void View::setShadow(const LayerShadow& shadow)
{
    // paintLayer doesn't draw the shadow, so the layer itself needs no redraw.
    shadow_ = shadow;
    cache_->shadowDirty = true;
    markRecomposite();
}

// Returns an empty bitmap when there is nothing that can be painted. The scales are tested as !(x
// > 0) because that also rejects NaN.
Bitmap View::drawLayer(double scaleX, double scaleY, Rect visible)
{
    if (!hasUsableGeometry() || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) ||
        !std::isfinite(scaleY))
        return {};
    // A visible part is taken as given (windows round it out to whole pixels).
    Rect area = visible.isNull() ? bounds_ : visible.standardized();
    if (area.isNull() || area.isEmpty() || !finite(area)) return {};
    // The small subtraction absorbs rounding: a product of 100.0000000001 gives 100 pixels, not
    // 101 with an almost empty last column.
    double w = std::ceil(area.width() * scaleX - 1e-6), h = std::ceil(area.height() * scaleY - 1e-6);
    if (!(w >= 1) || !(h >= 1)) return {};
    // The limit is applied to the doubles, before the conversion to int, which a huge size would
    // overflow.
    Bitmap out(int(std::min<double>(w, maximumLayerPixels)), int(std::min<double>(h, maximumLayerPixels)));
    paintLayer(out, scaleX, scaleY, area, Rect::null());
    return out;
}

// Repaints part of an existing layer in place. The scales and the visible area must be those the
// layer was painted with, or the new pixels won't line up with the old; unlike in drawLayer, a
// null area is not replaced by the bounds.
void View::redrawLayer(Bitmap& layer, double scaleX, double scaleY, Rect visible, Rect pixels)
{
    if (layer.isEmpty() || !hasUsableGeometry()) return;
    paintLayer(layer, scaleX, scaleY, visible, pixels);
}

// Paints the background, then the content, then the border, each over the one before. Null pixels
// mean a fresh bitmap that is painted whole.
void View::paintLayer(Bitmap& out, double scaleX, double scaleY, Rect area, Rect pixels)
{
    Canvas canvas(out);
    Rect dirty = area;
    // This has to come before the transforms, as the rectangle is in the layer's pixels. Without
    // the clearing, translucent colours would build up with each repaint.
    if (!pixels.isNull()) {
        // Only these pixels change: cleared, then drawn again under a clip.
        canvas.clip(pixels);
        canvas.clearRect(pixels);
    }
    // Bounds units to the layer's pixels, with the view's own orientation.
    if (isFlipped()) {
        canvas.translate(0, area.maxY() * scaleY);
        canvas.scale(scaleX, -scaleY);
        canvas.translate(-area.minX(), 0);
        canvas.setFlipped(true);
    } else {
        canvas.scale(scaleX, scaleY);
        canvas.translate(-area.minX(), -area.minY());
    }
    // draw expects bounds coordinates, so the pixel rectangle is taken back through the transform
    // just set.
    if (!pixels.isNull()) dirty = canvas.transform().inverted().apply(pixels);
    Rect shape = bounds_;
    Path outline = cornerRadius_ > 0 ? Path::roundedRect(shape, cornerRadius_) : Path::rect(shape);
    if (background_.alpha > 0) {
        canvas.setFillColor(background_);
        canvas.fill(outline);
    }
    // Keeps the mask, and any state that draw leaves behind, from affecting the border.
    canvas.save();
    if (masksToBounds_) canvas.clip(outline);
    draw(canvas, dirty);
    canvas.restore();
    if (borderWidth_ > 0 && borderColor_.alpha > 0) {
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // border inside the bounds. A border of 2 with radius 8 follows a path 1 unit in, with
        // radius 7.
        double inset = borderWidth_ / 2;
        Rect ring = shape.insetBy(inset, inset);
        if (!ring.isNull()) {
            double r = std::max(0.0, cornerRadius_ - inset);
            canvas.setStrokeColor(borderColor_);
            canvas.setLineWidth(borderWidth_);
            canvas.stroke(r > 0 ? Path::roundedRect(ring, r) : Path::rect(ring));
        }
    }
}

// --- Conversion ------------------------------------------------------------------------------

AffineTransform View::transformToSuperview() const
{
    // A side of zero length has no scale, so 1 is used instead of dividing by zero.
    double sx = bounds_.size.width != 0 ? frame_.size.width / bounds_.size.width : 1;
    double sy = bounds_.size.height != 0 ? frame_.size.height / bounds_.size.height : 1;
    if (!std::isfinite(sx) || !std::isfinite(sy)) sx = sy = 1;
    bool superFlipped = superview_ ? superview_->isFlipped() : false;
    // When the orientations differ, y is mirrored within the frame: for a frame at y 10, 100 tall,
    // with unscaled bounds from 0, local y 0 maps to 110 and local y 100 to 10. The bounds origin
    // is added rather than subtracted because the axis runs the other way.
    if (superFlipped != isFlipped())
        return {sx,
                0,
                0,
                -sy,
                frame_.origin.x - bounds_.origin.x * sx,
                frame_.origin.y + frame_.size.height + bounds_.origin.y * sy};
    return {sx, 0, 0, sy, frame_.origin.x - bounds_.origin.x * sx, frame_.origin.y - bounds_.origin.y * sy};
}

// The root has no superview, so its own transform leads to window coordinates, which are taken as
// unflipped.
AffineTransform View::transformToWindow() const
{
    AffineTransform t;
    for (const View* v = this; v; v = v->superview_)
        t = t.concatenating(v->transformToSuperview());
    return t;
}

Point View::toSuperview(Point p) const { return transformToSuperview().apply(p); }
Point View::fromSuperview(Point p) const { return transformToSuperview().inverted().apply(p); }

// Goes by way of the window's coordinates, so the two views need not be related. In all four
// conversions a null view stands for the window itself.
Point View::convertPoint(Point p, const View* from) const
{
    AffineTransform fromWindow = transformToWindow().inverted();
    Point inWindow = from ? from->transformToWindow().apply(p) : p;
    return fromWindow.apply(inWindow);
}

Point View::convertPointTo(Point p, const View* to) const
{
    Point inWindow = transformToWindow().apply(p);
    return to ? to->transformToWindow().inverted().apply(inWindow) : inWindow;
}

Rect View::convertRect(Rect r, const View* from) const
{
    AffineTransform t = from ? from->transformToWindow() : AffineTransform{};
    return t.concatenating(transformToWindow().inverted()).apply(r);
}

Rect View::convertRectTo(Rect r, const View* to) const
{
    AffineTransform t = transformToWindow();
    if (to) t = t.concatenating(to->transformToWindow().inverted());
    return t.apply(r);
}

// Takes the point in the superview's coordinates and tries the frontmost child first. The bounds
// are checked before the children, so a part of a child that sticks out of its parent can't be
// hit, whether or not the parent masks.
View* View::hitTest(Point pointInSuperview)
{
    if (hidden_ || !hasUsableGeometry()) return nullptr;
    Point local = fromSuperview(pointInSuperview);
    if (!bounds_.contains(local)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

// --- Events ----------------------------------------------------------------------------------

namespace {
// Hands a mouse event to the next responder with its location in that view.
template <typename Handler> void passMouse(const View& from, const MouseEvent& event, Handler handler)
{
    View* next = from.nextResponder();
    if (!next) return;
    // The location is worked out from the window's point for each receiver, since the one in the
    // event belongs to the view that passes it on. The caller's event stays unchanged.
    MouseEvent moved = event;
    moved.locationInView = next->convertPoint(event.locationInWindow, nullptr);
    handler(*next, moved);
}
} // namespace

// The plain handlers do nothing but pass the event to the same handler of the next responder. An
// override ends the journey by not calling the one here.
void View::mouseDown(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.mouseDown(m); });
}
void View::mouseUp(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.mouseUp(m); });
}
void View::mouseDragged(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.mouseDragged(m); });
}
void View::rightMouseDown(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.rightMouseDown(m); });
}
void View::rightMouseUp(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.rightMouseUp(m); });
}
void View::mouseMoved(const MouseEvent& e)
{
    passMouse(*this, e, [](View& v, const MouseEvent& m) { v.mouseMoved(m); });
}

void View::scrollWheel(const ScrollEvent& e)
{
    if (View* next = nextResponder()) {
        ScrollEvent moved = e;
        moved.locationInView = next->convertPoint(e.locationInWindow, nullptr);
        next->scrollWheel(moved);
    }
}

// A key press nobody took reaches the window at the end of the chain; key releases and modifier
// changes simply stop there.
void View::keyDown(const KeyEvent& e)
{
    if (View* next = nextResponder())
        next->keyDown(e);
    else if (window_)
        window_->keyDownReachedWindow(e);
}
void View::keyUp(const KeyEvent& e)
{
    if (View* next = nextResponder()) next->keyUp(e);
}
void View::flagsChanged(const KeyEvent& e)
{
    if (View* next = nextResponder()) next->flagsChanged(e);
}

// Offers the key to the children from front to back until one takes it; the base view never takes
// it itself.
bool View::performKeyEquivalent(const KeyEvent& event)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        View& child = **it;
        // Tested just before each call, since an earlier child's handler may have hidden, disabled
        // or moved this one.
        if (child.hidden_ || !child.isEnabledForInput() || child.superview_ != this) continue;
        if (child.performKeyEquivalent(event)) return true;
    }
    return false;
}

void View::setTracksHover(bool on, bool onlyInKeyWindow)
{
    tracksHover_ = on;
    hoverKeyOnly_ = onlyInKeyWindow;
}

Path View::focusRingMask() const { return {}; }

void View::addGestureRecognizer(std::shared_ptr<PanGesture> gesture)
{
    if (!gesture) return;
    gesture->attach(this);
    gestures_.push_back(std::move(gesture));
}

// --- Accessibility ---------------------------------------------------------------------------

void View::accessibilityChanged()
{
    if (window_) window_->accessibilityChanged(*this);
}

void View::setAccessibilityLabel(std::string label)
{
    accessibility_.label = std::move(label);
    accessibilityChanged();
}
void View::setAccessibilityIdentifier(std::string identifier)
{
    accessibility_.identifier = std::move(identifier);
}
void View::setAccessibilityHelp(std::string help) { accessibility_.help = std::move(help); }
void View::setAccessibilityValue(std::string value)
{
    // Setting the same value again sends no notification.
    if (value == accessibility_.value) return;
    accessibility_.value = std::move(value);
    accessibilityChanged();
}
void View::setAccessibilityRole(AccessibilityRole role) { accessibility_.role = role; }
void View::setAccessibilityHidden(bool hidden)
{
    accessibility_.hidden = hidden;
    accessibilityChanged();
}

// Once set, this list replaces the subviews for accessibility, even when it is empty. The weak
// pointers don't keep the listed views alive.
void View::setAccessibilityChildren(std::vector<std::weak_ptr<View>> children)
{
    accessibilityChildren_ = std::move(children);
    accessibilityChanged();
}

// Listed views that are gone are left out. The pointers returned are raw, so they hold only as
// long as something else owns the views.
std::vector<View*> View::accessibilityChildren() const
{
    std::vector<View*> out;
    if (accessibilityChildren_) {
        for (auto& weak : *accessibilityChildren_)
            if (auto child = weak.lock()) out.push_back(child.get());
        return out;
    }
    for (auto& child : subviews_)
        out.push_back(child.get());
    return out;
}

} // namespace platform::shell
