/*
 * Puts a view tree into a native Qt window and handles its style, placement, keyboard focus and
 * drawing. Setters that change the kind of window store a field and call applyFlags, which works
 * everything out again from the fields. Changes to the content set needsComposite and schedule a
 * frame. A frame lays out the tree, steps the scenes that are due, updates the layers and hands
 * them to the compositor. Running scenes schedule the next frame, while a still window waits for
 * the next request.
 */
#include "Platform/Shell/Window.hpp"

#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/KeyTranslation.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/Private/Accessibility.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/Private/QtGeometry.hpp"
#include "Platform/Shell/Private/SharedHandle.hpp"
#include "Platform/Shell/Private/WindowCompositor.hpp"
#include "Platform/Shell/Private/X11.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/View.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::shell {

using geometry::Point;
using geometry::Rect;
using geometry::Size;

namespace {

// Non-owning pointers: a window adds itself at the end of its constructor and erases itself in its
// destructor. The function-local static is built on first use, so it doesn't depend on the
// initialization order of other statics.
std::vector<Window*>& registry()
{
    static std::vector<Window*> windows;
    return windows;
}

} // namespace

// --- Window --------------------------------------------------------------------------------------

Window::Window(Rect contentRect, std::uint32_t style) : style_(style)
{
    native_ = std::make_unique<Native>(*this);
    native_->compositor = std::make_unique<WindowCompositor>(*native_);
    QRect geometry = qt::toQt(contentRect);
    // An empty content rectangle still becomes a window of one by one.
    if (geometry.width() < 1) geometry.setWidth(1);
    if (geometry.height() < 1) geometry.setHeight(1);
    native_->setGeometry(geometry);
    native_->requestedGeometry = geometry;
    applyFlags();
    native_->create();
    applyShadowHint();
    auto root = std::make_shared<View>(Rect(0, 0, geometry.width(), geometry.height()));
    setContentView(root);
    registry().push_back(this);
    accessibility::windowCreated(*this);
}

Window::~Window()
{
    accessibility::windowDestroyed(*this);
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Views are shared and may outlive the window, so their back pointers are cleared while the
    // tree is still attached.
    if (contentView_) contentView_->setWindowRecursive(nullptr);
    // The compositor was built on the native window, so it goes first.
    native_->compositor.reset();
}

const std::vector<Window*>& Window::allWindows() { return registry(); }

void Window::applyActivationPolicyToAll()
{
    for (Window* w : registry())
        w->applyFlags();
}

std::uint64_t Window::number() const { return std::uint64_t(native_->winId()); }

void Window::setStyleMask(std::uint32_t style)
{
    if (style == style_) return;
    style_ = style;
    applyFlags();
}

// Works out flags, size limits and X11 hints from the current fields, so callers must store their
// change before calling. Unchanged flags are not set again.
void Window::applyFlags()
{
    Qt::WindowFlags flags = popup_ ? Qt::WindowFlags(Qt::Popup) : Qt::WindowFlags(Qt::Window);
    // Without the title bit the other style bits add no buttons: closable and resizable alone
    // still give a frameless window.
    if (popup_ || style_ == borderlessWindow || !(style_ & titledWindow)) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint;
        if (style_ & closableWindow) flags |= Qt::WindowCloseButtonHint;
        if (style_ & miniaturizableWindow) flags |= Qt::WindowMinimizeButtonHint;
        if (style_ & resizableWindow) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (ignoresMouse_) flags |= Qt::WindowTransparentForInput;
    if (!shadow_) flags |= Qt::NoDropShadowWindowHint;
    bool wasVisible = native_->isVisible();
    if (native_->flags() != flags) native_->setFlags(flags);
    // Qt may unmap a window to change its kind; a shown window stays shown.
    if (wasVisible && !native_->isVisible()) native_->setVisible(true);
    // A titled window that isn't resizable is pinned by equal minimum and maximum sizes, so
    // setFrame has to move both limits along with the size.
    if (!(style_ & resizableWindow) && (style_ & titledWindow)) {
        native_->setMinimumSize(native_->size());
        native_->setMaximumSize(native_->size());
    } else {
        // An earlier fixed-size style may have pinned both limits, so they are opened again
        // explicitly.
        native_->setMinimumSize(QSize(1, 1));
        native_->setMaximumSize(QSize((1 << 24) - 1, (1 << 24) - 1));
    }
    Application* app = Application::shared();
    bool skip = app && app->activationPolicy() == ActivationPolicy::prohibited;
    // The X11 hints need a platform window; orderFront calls this method again after showing, when
    // there is one.
    if (native_->handle()) {
        x11::setSkipTaskbar(*native_, skip);
        x11::setAbove(*native_, level_ == WindowLevel::floating);
    }
}

void Window::setPopup(bool popup)
{
    if (popup == popup_) return;
    popup_ = popup;
    applyFlags();
}

void Window::applyShadowHint()
{
    // Compositors read no standard shadow property; frameless windows get none from most.
}

Rect Window::frame() const
{
    QRect content = native_->geometry();
    QMargins m = native_->frameMargins();
    return qt::fromQt(content.marginsAdded(m));
}

Rect Window::contentRect() const { return qt::fromQt(native_->geometry()); }

// Takes the outer frame and removes the native margins, since the native geometry and the root
// view cover the content only. The root view is resized here at once, so a caller can lay out or
// draw without waiting for a resize event.
void Window::setFrame(Rect frame, bool display)
{
    QMargins m = native_->frameMargins();
    QRect outer = qt::toQt(frame);
    QRect content = outer.marginsRemoved(m);
    if (content.width() < 1) content.setWidth(1);
    if (content.height() < 1) content.setHeight(1);
    // Remembered for a hidden window, as orderFront applies it when the window is shown.
    native_->requestedGeometry = content;
    if (!(style_ & resizableWindow) && (style_ & titledWindow)) {
        native_->setMinimumSize(content.size());
        native_->setMaximumSize(content.size());
    }
    if (native_->geometry() != content) native_->setGeometry(content);
    if (contentView_) contentView_->setFrame({0, 0, double(content.width()), double(content.height())});
    if (display) this->display();
}

// With content from y 100 to 700 and a 30 point title bar, the frame is 630 high and its top is at
// 730. A new height of 400 gives a frame origin of 300 and a height of 430, so the top stays at
// 730.
void Window::setContentSize(Size size)
{
    Rect content = contentRect();
    // Keeps the top-left corner where it is, as a y-up frame change of the height would not.
    setFrame({frame().minX(), content.maxY() - size.height - (content.minY() - frame().minY()),
              size.width + (frame().width() - content.width()),
              size.height + (frame().height() - content.height())},
             true);
}

void Window::center(Rect area)
{
    // A null area stands for the main screen's visible frame; without a screen the window stays
    // where it is.
    if (area.isNull()) {
        auto s = Screen::main();
        if (!s) return;
        area = s->visibleFrame;
    }
    Rect f = frame();
    // Rounds to whole points: a frame 1281 wide in an area from 0 to 1920 starts at 319.5, which
    // becomes 320.
    setFrame({std::round(area.midX() - f.width() / 2), std::round(area.midY() - f.height() / 2), f.width(),
              f.height()});
}

std::optional<Screen> Window::screen() const
{
    QScreen* s = native_->screen();
    if (!s) return Screen::main();
    // Screens are matched by name, and the main screen stands in when no name fits.
    for (const Screen& candidate : Screen::screens())
        if (QString::fromStdString(candidate.name) == s->name()) return candidate;
    return Screen::main();
}

double Window::backingScale() const
{
    double ratio = native_->devicePixelRatio();
    return ratio > 0 ? ratio : 1;
}

void Window::setTitle(const std::string& title)
{
    title_ = title;
    native_->setTitle(QString::fromStdString(title));
}

void Window::setLevel(WindowLevel level)
{
    if (level == level_) return;
    level_ = level;
    applyFlags();
}

void Window::setOpaque(bool opaque)
{
    opaque_ = opaque;
    setNeedsComposite();
}

void Window::setBackgroundColor(graphics::Color color)
{
    background_ = color;
    setNeedsComposite();
}

void Window::setAlphaValue(double alpha)
{
    // NaN and infinities give full opacity, since clamp alone would let NaN through.
    alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1;
    native_->setOpacity(alpha_);
}

void Window::setHasShadow(bool shadow)
{
    if (shadow == shadow_) return;
    shadow_ = shadow;
    applyFlags();
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == ignoresMouse_) return;
    ignoresMouse_ = ignores;
    applyFlags();
}

void Window::setAcceptsMouseMovedEvents(bool accepts) { acceptsMouseMoved_ = accepts; }

void Window::makeKeyAndOrderFront()
{
    orderFront();
    native_->requestActivate();
}

void Window::orderFront()
{
    if (!native_->isVisible()) {
        // The last requested geometry is applied before the window becomes visible, so it doesn't
        // first appear elsewhere.
        native_->setGeometry(native_->requestedGeometry);
        native_->setVisible(true);
        applyFlags();
    }
    native_->raise();
    // A popup takes the mouse and keyboard so that input outside it reaches it too; orderOut gives
    // both back before hiding.
    if (popup_) {
        native_->setMouseGrabEnabled(true);
        native_->setKeyboardGrabEnabled(true);
    }
    accessibility::windowShown(*this);
}

void Window::orderFrontRegardless() { orderFront(); }

void Window::orderOut()
{
    if (!native_->isVisible()) return;
    if (popup_) {
        native_->setMouseGrabEnabled(false);
        native_->setKeyboardGrabEnabled(false);
    }
    native_->setVisible(false);
    QToolTip::hideText();
}

bool Window::isVisible() const { return native_->isVisible(); }
bool Window::isKeyWindow() const { return QGuiApplication::focusWindow() == native_.get(); }

// Null is replaced by an empty view, so after construction there is a root that render and
// snapshot can use unchecked. The old root leaves before the new one is attached, and the new one
// is sized to the native window whatever frame it had.
void Window::setContentView(std::shared_ptr<View> view)
{
    if (!view) view = std::make_shared<View>();
    if (contentView_) {
        viewWillLeave(*contentView_);
        contentView_->setWindowRecursive(nullptr);
    }
    if (view->superview()) view->removeFromSuperview();
    contentView_ = std::move(view);
    contentView_->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    contentView_->setFrame({0, 0, double(native_->width()), double(native_->height())});
    contentView_->setWindowRecursive(this);
    setNeedsComposite();
}

// Focus moves in two steps, and either view can refuse. If the current responder won't resign, it
// stays; if the new view won't accept, the window is left with no first responder. Null clears the
// focus.
bool Window::makeFirstResponder(View* view)
{
    if (view == firstResponder_) return true;
    if (view && (view->window() != this || !view->acceptsFirstResponder())) return false;
    if (firstResponder_) {
        auto held = keep(firstResponder_);
        if (!firstResponder_->resignFirstResponder()) return false;
    }
    View* old = firstResponder_;
    // Cleared before the new view is asked, because the old one has already resigned and must not
    // remain if the new one refuses.
    firstResponder_ = nullptr;
    if (view && !view->becomeFirstResponder()) {
        setNeedsComposite();
        return false;
    }
    firstResponder_ = view;
    if (old) old->setNeedsDisplay();
    if (view) view->setNeedsDisplay();
    setNeedsComposite();
    if (view) accessibility::focusChanged(*this, *view);
    return true;
}

// Moves focus through the views in depth-first subview order, wrapping at both ends. The list is
// built anew on each call, so it follows changes to the tree.
void Window::selectNextKeyView(bool backwards)
{
    if (!contentView_) return;
    std::vector<View*> candidates;
    auto collect = [&](auto&& self, View& v) -> void {
        // A hidden or disabled view takes its whole subtree out of the loop.
        if (v.isHidden() || !v.isEnabledForInput()) return;
        if (v.acceptsFirstResponder()) candidates.push_back(&v);
        for (auto& child : v.subviews())
            self(self, *child);
    };
    collect(collect, *contentView_);
    if (candidates.empty()) return;
    auto at = std::find(candidates.begin(), candidates.end(), firstResponder_);
    size_t index;
    if (at == candidates.end())
        index = backwards ? candidates.size() - 1 : 0;
    else {
        size_t current = size_t(at - candidates.begin());
        // The size is added before subtracting so the unsigned index can't wrap below zero: with
        // three candidates, backwards from 0 gives (0 + 3 - 1) % 3 = 2.
        index = backwards ? (current + candidates.size() - 1) % candidates.size()
                          : (current + 1) % candidates.size();
    }
    makeFirstResponder(candidates[index]);
}

void Window::setDefaultButton(Button* button)
{
    defaultButton_ = button;
    setNeedsComposite();
}

View* Window::viewWithAccessibilityIdentifier(const std::string& identifier) const
{
    return contentView_ ? contentView_->viewWithAccessibilityIdentifier(identifier) : nullptr;
}

// --- Drawing -------------------------------------------------------------------------------------

void Window::setNeedsComposite()
{
    native_->needsComposite = true;
    native_->scheduleFrame();
}

// Asks for a frame without forcing a composite; render then draws only if a scene needs it or a
// composite is already due.
void Window::sceneFramesWanted()
{
    native_->wantsSceneFrames = true;
    native_->scheduleFrame();
}

void Window::display()
{
    // Forces a composite even when nothing is marked, unlike displayIfNeeded.
    native_->needsComposite = true;
    render();
}

void Window::displayIfNeeded()
{
    if (native_->needsComposite) render();
}

void Window::render()
{
    using clock = std::chrono::steady_clock;
    auto started = clock::now();
    stats_ = {};
    layoutsThisFrame_ = 0;
    // A shared copy keeps this root alive through the frame even if a scene step replaces the
    // content view.
    auto root = contentView_;
    root->layoutSubtreeIfNeeded();

    // Scene views: the due ones step; any that stepped or asked for a draw makes the frame.
    double now = double(native_->frameClock.nsecsElapsed()) / 1e9;
    bool scenesRunning = false;
    bool sceneDraw = false;
    auto visitScenes = [&](auto&& self, View& v) -> void {
        // Scenes in a hidden subtree are neither stepped nor counted as running.
        if (v.isHidden()) return;
        if (auto* scene = dynamic_cast<SceneView*>(&v)) {
            if (scene->stepIfDue(now)) ++stats_.scenesStepped;
            if (!scene->isPaused() && scene->scene()) scenesRunning = true;
            if (scene->needsSceneDraw()) sceneDraw = true;
        }
        for (auto& child : v.subviews())
            self(self, *child);
    };
    visitScenes(visitScenes, *root);
    // Stepping may change the tree.
    root->layoutSubtreeIfNeeded();

    if (native_->needsComposite || sceneDraw) {
        // Cleared before the layers update, so a request made during the update survives and
        // schedules another frame below.
        native_->needsComposite = false;
        double scale = backingScale();
        // Whole pixels, at least one per side: 801 points at scale 1.5 are 1201.5 and become 1202.
        Size pixels{std::max(1.0, std::round(native_->width() * scale)),
                    std::max(1.0, std::round(native_->height() * scale))};
        // The focus ring belongs to the key window only; elsewhere the first responder is kept but
        // not ringed.
        const View* ring = isKeyWindow() ? firstResponder_ : nullptr;
        native_->layers.update(*root, pixels, scale, ring);
        stats_.layerMilliseconds = std::chrono::duration<double, std::milli>(clock::now() - started).count();
        stats_.viewsDrawn = native_->layers.stats().viewsDrawn;
        stats_.pixelsDrawn = native_->layers.stats().pixelsDrawn;
        // Layers are updated even when the window isn't exposed, and only presenting is skipped.
        if (native_->isExposed()) native_->compositor->present(native_->layers.records(), stats_);
        native_->lastFrameNanos = native_->frameClock.nsecsElapsed();
    }
    stats_.viewsLaidOut = layoutsThisFrame_;
    // What remains of the elapsed time after GPU and present time: 10 ms with 3 and 2 taken off
    // leaves 5.
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(clock::now() - started).count() -
                             stats_.gpuMilliseconds - stats_.presentMilliseconds;
    native_->wantsSceneFrames = scenesRunning;
    // The frame loop feeds itself here and stops once the scenes are paused or gone and no
    // composite is pending.
    if (scenesRunning || native_->needsComposite) native_->scheduleFrame();
}

render::Renderer& Window::sceneRenderer() { return native_->compositor->sceneRenderer(); }
double Window::frameRate() const { return native_->frameRate(); }

std::shared_ptr<scene::Texture> Window::textureFromNode(const scene::Node& node)
{
    return native_->compositor->textureFromNode(node, backingScale());
}

// Shares the window's layers with render but steps no scene and presents nothing. needsComposite
// is left as it was, so a frame that was due is still drawn.
graphics::Bitmap Window::snapshot()
{
    contentView_->layoutSubtreeIfNeeded();
    double scale = backingScale();
    Size pixels{std::max(1.0, std::round(native_->width() * scale)),
                std::max(1.0, std::round(native_->height() * scale))};
    const View* ring = isKeyWindow() ? firstResponder_ : nullptr;
    native_->layers.update(*contentView_, pixels, scale, ring);
    return native_->compositor->snapshot(native_->layers.records(), int(pixels.width), int(pixels.height),
                                         scale);
}

} // namespace platform::shell
