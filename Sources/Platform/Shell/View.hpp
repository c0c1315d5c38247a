#pragma once

#include "Platform/Geometry/Path.hpp"
#include "Platform/Geometry/Rect.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::graphics {
class Canvas;
}

namespace platform::shell {

class Window;
class PanGesture;

// How a view follows its superview's size: flexible margins and sizes, applied at once when the
// superview's bounds size changes.
enum AutoresizingMask : std::uint32_t {
    viewNotSizable = 0,
    viewMinXMargin = 1u << 0,
    viewWidthSizable = 1u << 1,
    viewMaxXMargin = 1u << 2,
    viewMinYMargin = 1u << 3,
    viewHeightSizable = 1u << 4,
    viewMaxYMargin = 1u << 5,
};

enum class Cursor { arrow, pointingHand };

enum class AccessibilityRole {
    unknown,
    button,
    checkBox,
    staticText,
    image,
    group,
    scrollArea,
    scene,
    window
};

// A shadow under a view's layer: offset in points (y up), blur radius in points.
struct LayerShadow {
    graphics::Color color = graphics::Color::black();
    double opacity = 0;
    geometry::Vector offset{0, -3};
    double radius = 3;
};

// What assistive technology reads of a view. Empty texts mean none; a button's label follows its
// title unless set.
struct AccessibilityInfo {
    std::string label;
    std::string identifier;
    std::string help;
    std::string value;
    AccessibilityRole role = AccessibilityRole::unknown;
    bool hidden = false;
};

// One element of a retained tree of views drawn on the game's Canvas. A view has a frame in its
// superview's coordinates and bounds in its own; a bounds size other than the frame size scales
// the subtree (per axis when the ratios differ), and scalings nest. Coordinates are y-up unless
// `isFlipped()`. A superview owns its subviews; the superview pointer is non-owning and cleared on
// removal. Each view draws into a layer of its own at the device scale it shows at.
//
// Main thread only. Views, layout and `drawLayer` work without a window or a display.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(geometry::Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- Geometry --------------------------------------------------------------------------
    // A frame that is not finite or has a negative size counts as empty: no layer, no hit.
    geometry::Rect frame() const { return frame_; }
    void setFrame(geometry::Rect frame);
    void setFrameOrigin(geometry::Point origin);
    void setFrameSize(geometry::Size size);
    // Bounds default to the frame's size at origin 0. Setting the frame size keeps the scale
    // between frame and bounds only when the bounds were set apart from the frame.
    geometry::Rect bounds() const { return bounds_; }
    void setBounds(geometry::Rect bounds);
    void setBoundsOrigin(geometry::Point origin);
    void setBoundsSize(geometry::Size size);

    virtual bool isFlipped() const { return flipped_; }
    // For views that do not override `isFlipped`.
    void setFlipped(bool flipped);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Whether this view and every ancestor are shown.
    bool isHiddenOrHasHiddenAncestor() const;
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    // An opaque view promises to fill its bounds; it does not take window moves.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    std::uint32_t autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(std::uint32_t mask) { autoresizing_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // --- Tree ------------------------------------------------------------------------------
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    Window* window() const { return window_; }
    // A view that has a superview moves. Adding a view into its own subtree (or itself) throws
    // std::logic_error naming both.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    // Places `view` right above (in front of) or below `sibling`; at the front or back without one.
    void addSubview(std::shared_ptr<View> view, bool above, const View* sibling);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View& other) const;
    // Depth-first in subview order, this view first.
    View* viewWithIdentifier(const std::string& identifier);
    View* viewWithAccessibilityIdentifier(const std::string& identifier);
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}

    // --- Layout ----------------------------------------------------------------------------
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Places subviews; the default does nothing (autoresizing already ran).
    virtual void layout() {}
    // Lays out this view (when marked) and then its subtree, top down.
    void layoutSubtreeIfNeeded();
    // Called after the bounds size changed; the default autoresizes the subviews.
    virtual void resizeSubviews(geometry::Size oldBoundsSize);

    // --- Drawing ---------------------------------------------------------------------------
    void setNeedsDisplay();
    void setNeedsDisplay(geometry::Rect rect);
    bool needsDisplay() const { return !dirty_.isNull(); }
    geometry::Rect dirtyRect() const { return dirty_; }
    // Draws the view's content in its own coordinates (a flipped canvas for a flipped view),
    // over the layer's background and under its border. `dirty` is the part that needs it.
    virtual void draw(graphics::Canvas& canvas, geometry::Rect dirty);
    // Whether `draw` paints anything; plain containers skip their layer bitmap.
    virtual bool drawsContent() const;
    // The layer of this view alone (background, content, border; not its shadow or subviews) at
    // `scaleX` × `scaleY` pixels per bounds unit, covering `visible` (the whole bounds when null).
    graphics::Bitmap drawLayer(double scale) { return drawLayer(scale, scale, geometry::Rect::null()); }
    graphics::Bitmap drawLayer(double scaleX, double scaleY, geometry::Rect visible);
    // Draws the layer again into a bitmap `drawLayer` made with the same scale and part, only
    // within `pixels` (a rectangle of the bitmap, y-up; null: all of it, over what it holds).
    void redrawLayer(graphics::Bitmap& layer, double scaleX, double scaleY, geometry::Rect visible,
                     geometry::Rect pixels);

    // Layer properties.
    graphics::Color backgroundColor() const { return background_; }
    void setBackgroundColor(graphics::Color color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // Clips the subtree to the bounds, rounded corners included.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    graphics::Color borderColor() const { return borderColor_; }
    void setBorderColor(graphics::Color color);
    const LayerShadow& shadow() const { return shadow_; }
    void setShadow(const LayerShadow& shadow);

    // The subtree as the window composites it, scene views left transparent, rendered offscreen
    // at `scale` pixels per point over the view's frame size (row 0 the bottom); the game's own
    // drawing, also for a view in a window that is not on screen. Empty for an unusable frame.
    graphics::Bitmap cacheDisplay(double scale);
    // The part of the bounds that ancestors clipping to their bounds (and the root) leave showing,
    // in the view's coordinates; null when nothing shows.
    geometry::Rect visibleRect() const;

    // --- Conversion ------------------------------------------------------------------------
    // `other` null means the window (its content, y-up points).
    geometry::Point convertPoint(geometry::Point p, const View* from) const;
    geometry::Point convertPointTo(geometry::Point p, const View* to) const;
    geometry::Rect convertRect(geometry::Rect r, const View* from) const;
    geometry::Rect convertRectTo(geometry::Rect r, const View* to) const;
    // This view's coordinates to the window's (or the root's superview space without a window).
    geometry::AffineTransform transformToWindow() const;
    // Own coordinates to the superview's.
    geometry::AffineTransform transformToSuperview() const;

    // The deepest view under a point given in the superview's coordinates: none when hidden or
    // outside, else the front-most subview that answers, else this view.
    virtual View* hitTest(geometry::Point pointInSuperview);

    // --- Events (the defaults pass up the responder chain) ---------------------------------
    virtual void mouseDown(const MouseEvent& event);
    virtual void mouseUp(const MouseEvent& event);
    virtual void mouseDragged(const MouseEvent& event);
    virtual void rightMouseDown(const MouseEvent& event);
    virtual void rightMouseUp(const MouseEvent& event);
    virtual void mouseMoved(const MouseEvent& event);
    virtual void mouseEntered(const MouseEvent&) {}
    virtual void mouseExited(const MouseEvent&) {}
    virtual void scrollWheel(const ScrollEvent& event);
    virtual void keyDown(const KeyEvent& event);
    virtual void keyUp(const KeyEvent& event);
    virtual void flagsChanged(const KeyEvent& event);
    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    // Whether a click makes it the first responder (buttons take the keyboard only by Tab).
    virtual bool becomesFirstResponderOnClick() const { return acceptsFirstResponder(); }
    virtual bool resignFirstResponder() { return true; }
    // Offered key-downs before the first responder; true when handled. The default asks the
    // visible subviews, front-most last added first.
    virtual bool performKeyEquivalent(const KeyEvent& event);
    // Whether a mouse-down here may move a window that moves by its background.
    virtual bool mouseDownCanMoveWindow() const { return !isOpaque(); }
    // Hover tracking: a view that sets it gets entered and exited events.
    bool tracksHover() const { return tracksHover_; }
    void setTracksHover(bool on, bool onlyInKeyWindow = false);
    bool tracksHoverOnlyInKeyWindow() const { return hoverKeyOnly_; }
    // Whether the view can take part in the key loop and clicks (controls override).
    virtual bool isEnabledForInput() const { return true; }

    // Pan gestures recognised on this view and the views inside it.
    void addGestureRecognizer(std::shared_ptr<PanGesture> gesture);
    const std::vector<std::shared_ptr<PanGesture>>& gestureRecognizers() const { return gestures_; }

    // The shape of the focus ring, in bounds coordinates; empty for none.
    virtual geometry::Path focusRingMask() const;

    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor cursor) { cursor_ = cursor; }
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // --- Accessibility ---------------------------------------------------------------------
    virtual AccessibilityInfo accessibility() const { return accessibility_; }
    void setAccessibilityLabel(std::string label);
    void setAccessibilityIdentifier(std::string identifier);
    void setAccessibilityHelp(std::string help);
    void setAccessibilityValue(std::string value);
    void setAccessibilityRole(AccessibilityRole role);
    void setAccessibilityHidden(bool hidden);
    // An explicit order of accessible children; the subviews in order when unset.
    void setAccessibilityChildren(std::vector<std::weak_ptr<View>> children);
    std::vector<View*> accessibilityChildren() const;
    // The press action; false when the view has none.
    virtual bool accessibilityPerformPress() { return false; }

    // For the window and the compositor.
    struct LayerCache;
    LayerCache& layerCache() const { return *cache_; }
    // The view that receives what this one passes up the chain: the superview.
    View* nextResponder() const { return superview_; }

protected:
    // Called whenever something marks the view for display.
    virtual void displayMarked() {}
    // Tells assistive technology a property changed.
    void accessibilityChanged();
    AccessibilityInfo accessibility_;

private:
    friend class Window;
    friend class LayerTree;
    void setWindowRecursive(Window* window);
    void paintLayer(graphics::Bitmap& out, double scaleX, double scaleY, geometry::Rect area,
                    geometry::Rect pixels);
    void insertChecked(std::shared_ptr<View> view, size_t index);
    void applyAutoresizing(geometry::Size oldSuperSize, geometry::Size newSuperSize);
    void boundsSizeChanged(geometry::Size oldSize);
    void markRecomposite();
    geometry::Point toSuperview(geometry::Point p) const;
    geometry::Point fromSuperview(geometry::Point p) const;
    // Frame and bounds are usable: finite, non-negative, non-zero sized.
    bool hasUsableGeometry() const;

    geometry::Rect frame_;
    geometry::Rect bounds_;
    bool boundsSetApart_ = false;
    bool flipped_ = false;
    bool hidden_ = false;
    double alpha_ = 1;
    bool opaque_ = false;
    std::uint32_t autoresizing_ = viewNotSizable;
    bool autoresizesSubviews_ = true;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    bool needsLayout_ = true;
    geometry::Rect dirty_ = geometry::Rect::null();
    graphics::Color background_ = graphics::Color::clear();
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    graphics::Color borderColor_ = graphics::Color::black();
    LayerShadow shadow_;
    bool tracksHover_ = false;
    bool hoverKeyOnly_ = false;
    Cursor cursor_ = Cursor::arrow;
    std::string toolTip_;
    std::string identifier_;
    std::optional<std::vector<std::weak_ptr<View>>> accessibilityChildren_;
    std::vector<std::shared_ptr<PanGesture>> gestures_;
    std::unique_ptr<LayerCache> cache_;
};

} // namespace platform::shell
