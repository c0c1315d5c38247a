#include "Platform/Shell/Window.hpp"

#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/KeyTranslation.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/Private/Accessibility.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/Private/QtGeometry.hpp"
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

constexpr double minimumFrameRate = 60;
constexpr double maximumFrameRate = 120;
constexpr int toolTipDelayMilliseconds = 700;

std::vector<Window*>& registry()
{
    static std::vector<Window*> windows;
    return windows;
}

std::uint32_t pressedBits(Qt::MouseButtons buttons)
{
    std::uint32_t bits = 0;
    if (buttons & Qt::LeftButton) bits |= leftButtonPressed;
    if (buttons & Qt::RightButton) bits |= rightButtonPressed;
    if (buttons & ~(Qt::LeftButton | Qt::RightButton)) bits |= otherButtonPressed;
    return bits;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_CapsLock || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
           key == Qt::Key_Super_R;
}

ModifierFlags modifierBit(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return shiftModifier;
    case Qt::Key_Control:
        return commandModifier;
    case Qt::Key_Alt:
        return optionModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return controlModifier;
    default:
        return 0;
    }
}

template <typename T> std::shared_ptr<T> keep(T* object)
{
    return object ? std::static_pointer_cast<T>(object->shared_from_this()) : nullptr;
}

} // namespace

// --- Native --------------------------------------------------------------------------------------

Window::Native::Native(shell::Window& owner) : owner(owner)
{
    // The GPU surface made with the compositor sets the OpenGL format (alpha 8: transparent windows
    // get a 32-bit visual).
    frameClock.start();
    toolTipTimer.setSingleShot(true);
    QObject::connect(&toolTipTimer, &QTimer::timeout, this, [this] {
        auto view = toolTipView.lock();
        if (view && !view->toolTip().empty())
            QToolTip::showText(lastGlobalMouse, QString::fromStdString(view->toolTip()));
    });
    QObject::connect(this, &QWindow::screenChanged, this, [this](QScreen*) {
        if (this->owner.onDidChangeScreen) this->owner.onDidChangeScreen();
    });
}

Window::Native::~Native() = default;

double Window::Native::frameRate() const
{
    double refresh = screen() ? screen()->refreshRate() : minimumFrameRate;
    if (!(refresh > 0)) refresh = minimumFrameRate;
    return std::clamp(refresh, minimumFrameRate, maximumFrameRate);
}

void Window::Native::scheduleFrame()
{
    if (updatePending || !isExposed()) return;
    updatePending = true;
    requestUpdate();
}

bool Window::Native::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest: {
        updatePending = false;
        // Qt's loop may come back sooner than the display refreshes (no vsync under a virtual
        // display); scene frames wait for their interval.
        if (wantsSceneFrames && !needsComposite) {
            qint64 interval = qint64(1e9 / frameRate());
            qint64 since = frameClock.nsecsElapsed() - lastFrameNanos;
            if (lastFrameNanos >= 0 && since < interval - interval / 20) {
                scheduleFrame();
                return true;
            }
        }
        owner.render();
        return true;
    }
    case QEvent::Close: {
        // Our windows are hidden, never destroyed: the native window and its number stay.
        event->ignore();
        bool allowed = !owner.onShouldClose || owner.onShouldClose();
        if (allowed) owner.orderOut();
        return true;
    }
    case QEvent::Leave: {
        MouseEvent none;
        none.locationInWindow = {-1e9, -1e9};
        owner.updateHover(none);
        toolTipTimer.stop();
        return QWindow::event(event);
    }
    case QEvent::ScreenChangeInternal:
        needsComposite = true;
        if (owner.onDidChangeBackingProperties) owner.onDidChangeBackingProperties();
        scheduleFrame();
        return QWindow::event(event);
    default:
        return QWindow::event(event);
    }
}

void Window::Native::exposeEvent(QExposeEvent*)
{
    if (!isExposed()) return;
    needsComposite = true;
    owner.render();
}

void Window::Native::resizeEvent(QResizeEvent*)
{
    if (owner.keepsExactFrame_ && requestedGeometry.isValid() && geometry() != requestedGeometry &&
        !restorePosted) {
        restorePosted = true;
        QTimer::singleShot(0, this, [this] {
            restorePosted = false;
            if (owner.keepsExactFrame_ && geometry() != requestedGeometry) setGeometry(requestedGeometry);
        });
    }
    if (owner.contentView_) owner.contentView_->setFrame({0, 0, double(width()), double(height())});
    needsComposite = true;
    if (owner.onDidResize) owner.onDidResize();
    if (isExposed()) owner.render();
}

void Window::Native::moveEvent(QMoveEvent*)
{
    if (owner.keepsExactFrame_ && requestedGeometry.isValid() && geometry() != requestedGeometry &&
        !restorePosted) {
        restorePosted = true;
        QTimer::singleShot(0, this, [this] {
            restorePosted = false;
            if (owner.keepsExactFrame_ && geometry() != requestedGeometry) setGeometry(requestedGeometry);
        });
    }
    if (owner.onDidMove) owner.onDidMove();
}

void Window::Native::keyPressEvent(QKeyEvent* e)
{
    Event event;
    event.timestamp = clock.seconds(e->timestamp());
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    event.key.keyCode = keyCodeForToolkitKey(e->key(), keypad);
    event.key.characters = e->text().toStdString();
    event.key.isRepeat = e->isAutoRepeat();
    event.key.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(e->modifiers().toInt()));
    if (isModifierKey(e->key())) {
        event.type = EventType::flagsChanged;
        event.key.modifierFlags |= modifierBit(e->key());
        event.key.characters.clear();
    } else {
        event.type = EventType::keyDown;
    }
    event.key.timestamp = event.timestamp;
    event.modifierFlags = event.key.modifierFlags;
    owner.sendEvent(event);
}

void Window::Native::keyReleaseEvent(QKeyEvent* e)
{
    Event event;
    event.timestamp = clock.seconds(e->timestamp());
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    event.key.keyCode = keyCodeForToolkitKey(e->key(), keypad);
    event.key.characters = e->text().toStdString();
    event.key.isRepeat = e->isAutoRepeat();
    event.key.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(e->modifiers().toInt()));
    if (isModifierKey(e->key())) {
        event.type = EventType::flagsChanged;
        event.key.modifierFlags &= ~modifierBit(e->key());
        event.key.characters.clear();
    } else {
        event.type = EventType::keyUp;
    }
    event.key.timestamp = event.timestamp;
    event.modifierFlags = event.key.modifierFlags;
    owner.sendEvent(event);
}

namespace {
Event mouseEventOf(Window::Native& w, const QMouseEvent& e, EventType type, int clicks)
{
    Event event;
    event.type = type;
    event.timestamp = w.clock.seconds(e.timestamp());
    QPointF at = e.position();
    event.mouse.locationInWindow = {at.x(), w.height() - at.y()};
    event.mouse.button = e.button() == Qt::LeftButton    ? MouseButton::left
                         : e.button() == Qt::RightButton ? MouseButton::right
                                                         : MouseButton::other;
    event.mouse.pressedButtons = pressedBits(e.buttons());
    event.mouse.clickCount = clicks;
    event.mouse.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(e.modifiers().toInt()));
    event.mouse.timestamp = event.timestamp;
    event.mouse.type = type;
    event.modifierFlags = event.mouse.modifierFlags;
    return event;
}
EventType downType(Qt::MouseButton b)
{
    return b == Qt::LeftButton    ? EventType::leftMouseDown
           : b == Qt::RightButton ? EventType::rightMouseDown
                                  : EventType::otherMouseDown;
}
EventType upType(Qt::MouseButton b)
{
    return b == Qt::LeftButton    ? EventType::leftMouseUp
           : b == Qt::RightButton ? EventType::rightMouseUp
                                  : EventType::otherMouseUp;
}
} // namespace

void Window::Native::mousePressEvent(QMouseEvent* e)
{
    // Presses in quick succession at about the same place count up, as one down each.
    qint64 now = frameClock.elapsed();
    QPointF at = e->position();
    bool again = lastPressMillis >= 0 &&
                 now - lastPressMillis <= QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                 QLineF(at, lastPressAt).length() <= 5 && e->button() == lastPressButton;
    clicks = again ? clicks + 1 : 1;
    lastPressMillis = now;
    lastPressAt = at;
    lastPressButton = e->button();
    owner.sendEvent(mouseEventOf(*this, *e, downType(e->button()), clicks));
}

// Qt follows a second press with a double-click event; the press already counted it.
void Window::Native::mouseDoubleClickEvent(QMouseEvent*) {}

void Window::Native::mouseReleaseEvent(QMouseEvent* e)
{
    owner.sendEvent(mouseEventOf(*this, *e, upType(e->button()), clicks));
}

void Window::Native::mouseMoveEvent(QMouseEvent* e)
{
    lastGlobalMouse = e->globalPosition().toPoint();
    EventType type = EventType::mouseMoved;
    if (e->buttons() & Qt::LeftButton)
        type = EventType::leftMouseDragged;
    else if (e->buttons() & Qt::RightButton)
        type = EventType::rightMouseDragged;
    else if (e->buttons() != Qt::NoButton)
        type = EventType::otherMouseDragged;
    owner.sendEvent(mouseEventOf(*this, *e, type, clicks));
}

void Window::Native::wheelEvent(QWheelEvent* e)
{
    Event event;
    event.type = EventType::scrollWheel;
    event.timestamp = clock.seconds(e->timestamp());
    QPointF at = e->position();
    event.scroll.locationInWindow = {at.x(), height() - at.y()};
    QPoint pixels = e->pixelDelta();
    if (!pixels.isNull()) {
        event.scroll.hasPreciseDeltas = true;
        event.scroll.deltaX = pixels.x() / std::max(1.0, devicePixelRatio());
        event.scroll.deltaY = pixels.y() / std::max(1.0, devicePixelRatio());
    } else {
        // 120 eighths of a degree make one notch.
        event.scroll.deltaX = e->angleDelta().x() / 120.0;
        event.scroll.deltaY = e->angleDelta().y() / 120.0;
    }
    event.scroll.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(e->modifiers().toInt()));
    event.scroll.timestamp = event.timestamp;
    event.modifierFlags = event.scroll.modifierFlags;
    owner.sendEvent(event);
}

void Window::Native::focusInEvent(QFocusEvent*)
{
    needsComposite = true; // the focus ring shows in the key window only
    scheduleFrame();
    if (owner.onDidBecomeKey) owner.onDidBecomeKey();
}

void Window::Native::focusOutEvent(QFocusEvent*)
{
    needsComposite = true;
    scheduleFrame();
    if (owner.onDidResignKey) owner.onDidResignKey();
}

// --- Window --------------------------------------------------------------------------------------

Window::Window(Rect contentRect, std::uint32_t style) : style_(style)
{
    native_ = std::make_unique<Native>(*this);
    native_->compositor = std::make_unique<WindowCompositor>(*native_);
    QRect geometry = qt::toQt(contentRect);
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
    if (contentView_) contentView_->setWindowRecursive(nullptr);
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

void Window::applyFlags()
{
    Qt::WindowFlags flags = popup_ ? Qt::WindowFlags(Qt::Popup) : Qt::WindowFlags(Qt::Window);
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
    if (!(style_ & resizableWindow) && (style_ & titledWindow)) {
        native_->setMinimumSize(native_->size());
        native_->setMaximumSize(native_->size());
    } else {
        native_->setMinimumSize(QSize(1, 1));
        native_->setMaximumSize(QSize((1 << 24) - 1, (1 << 24) - 1));
    }
    Application* app = Application::shared();
    bool skip = app && app->activationPolicy() == ActivationPolicy::prohibited;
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

void Window::setFrame(Rect frame, bool display)
{
    QMargins m = native_->frameMargins();
    QRect outer = qt::toQt(frame);
    QRect content = outer.marginsRemoved(m);
    if (content.width() < 1) content.setWidth(1);
    if (content.height() < 1) content.setHeight(1);
    native_->requestedGeometry = content;
    if (!(style_ & resizableWindow) && (style_ & titledWindow)) {
        native_->setMinimumSize(content.size());
        native_->setMaximumSize(content.size());
    }
    if (native_->geometry() != content) native_->setGeometry(content);
    if (contentView_) contentView_->setFrame({0, 0, double(content.width()), double(content.height())});
    if (display) this->display();
}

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
    if (area.isNull()) {
        auto s = Screen::main();
        if (!s) return;
        area = s->visibleFrame;
    }
    Rect f = frame();
    setFrame({std::round(area.midX() - f.width() / 2), std::round(area.midY() - f.height() / 2), f.width(),
              f.height()});
}

std::optional<Screen> Window::screen() const
{
    QScreen* s = native_->screen();
    if (!s) return Screen::main();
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
        native_->setGeometry(native_->requestedGeometry);
        native_->setVisible(true);
        applyFlags();
    }
    native_->raise();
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

bool Window::makeFirstResponder(View* view)
{
    if (view == firstResponder_) return true;
    if (view && (view->window() != this || !view->acceptsFirstResponder())) return false;
    if (firstResponder_) {
        auto held = keep(firstResponder_);
        if (!firstResponder_->resignFirstResponder()) return false;
    }
    View* old = firstResponder_;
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

void Window::selectNextKeyView(bool backwards)
{
    if (!contentView_) return;
    std::vector<View*> candidates;
    auto collect = [&](auto&& self, View& v) -> void {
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

void Window::sceneFramesWanted()
{
    native_->wantsSceneFrames = true;
    native_->scheduleFrame();
}

void Window::display()
{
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
    auto root = contentView_;
    root->layoutSubtreeIfNeeded();

    // Scene views: the due ones step; any that stepped or asked for a draw makes the frame.
    double now = double(native_->frameClock.nsecsElapsed()) / 1e9;
    bool scenesRunning = false;
    bool sceneDraw = false;
    auto visitScenes = [&](auto&& self, View& v) -> void {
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
        native_->needsComposite = false;
        double scale = backingScale();
        Size pixels{std::max(1.0, std::round(native_->width() * scale)),
                    std::max(1.0, std::round(native_->height() * scale))};
        const View* ring = isKeyWindow() ? firstResponder_ : nullptr;
        native_->layers.update(*root, pixels, scale, ring);
        stats_.layerMilliseconds = std::chrono::duration<double, std::milli>(clock::now() - started).count();
        stats_.viewsDrawn = native_->layers.stats().viewsDrawn;
        stats_.pixelsDrawn = native_->layers.stats().pixelsDrawn;
        if (native_->isExposed()) native_->compositor->present(native_->layers.records(), stats_);
        native_->lastFrameNanos = native_->frameClock.nsecsElapsed();
    }
    stats_.viewsLaidOut = layoutsThisFrame_;
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(clock::now() - started).count() -
                             stats_.gpuMilliseconds - stats_.presentMilliseconds;
    native_->wantsSceneFrames = scenesRunning;
    if (scenesRunning || native_->needsComposite) native_->scheduleFrame();
}

render::Renderer& Window::sceneRenderer() { return native_->compositor->sceneRenderer(); }
double Window::frameRate() const { return native_->frameRate(); }

std::shared_ptr<scene::Texture> Window::textureFromNode(const scene::Node& node)
{
    return native_->compositor->textureFromNode(node, backingScale());
}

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

// --- Dispatch ------------------------------------------------------------------------------------

void Window::sendEvent(const Event& event)
{
    if (onWillDispatch && onWillDispatch(event)) return;
    switch (event.type) {
    case EventType::keyDown:
    case EventType::keyUp:
    case EventType::flagsChanged:
        dispatchKey(event);
        break;
    default:
        dispatchMouse(event);
        break;
    }
}

void Window::dispatchMouse(const Event& event)
{
    if (!contentView_) return;
    auto root = contentView_; // a callback may replace it
    if (event.type == EventType::scrollWheel) {
        View* hit = root->hitTest(event.scroll.locationInWindow);
        if (!hit) return;
        auto held = keep(hit);
        ScrollEvent scroll = event.scroll;
        scroll.locationInView = hit->convertPoint(scroll.locationInWindow, nullptr);
        hit->scrollWheel(scroll);
        return;
    }
    MouseEvent mouse = event.mouse;
    auto deliver = [&](View* target, auto handler) {
        if (!target) return;
        auto held = keep(target);
        MouseEvent local = mouse;
        local.locationInView = target->convertPoint(mouse.locationInWindow, nullptr);
        handler(*target, local);
    };
    switch (event.type) {
    case EventType::leftMouseDown: {
        View* hit = root->hitTest(mouse.locationInWindow);
        if (!hit) return;
        if (movable_ && movableByBackground_ && hit->mouseDownCanMoveWindow()) {
            native_->startSystemMove();
            return;
        }
        if (hit->becomesFirstResponderOnClick() && hit->isEnabledForInput()) makeFirstResponder(hit);
        native_->mouseDownView = hit->shared_from_this();
        // The nearest pan gesture on the view or around it tracks the drag.
        native_->pan.reset();
        for (View* v = hit; v; v = v->superview())
            if (!v->gestureRecognizers().empty()) {
                auto gesture = v->gestureRecognizers().front();
                gesture->pointerDown(mouse.locationInWindow);
                native_->pan = gesture;
                break;
            }
        deliver(hit, [](View& v, const MouseEvent& m) { v.mouseDown(m); });
        break;
    }
    case EventType::rightMouseDown: {
        View* hit = root->hitTest(mouse.locationInWindow);
        native_->mouseDownView = hit ? hit->shared_from_this() : nullptr;
        deliver(hit, [](View& v, const MouseEvent& m) { v.rightMouseDown(m); });
        break;
    }
    case EventType::otherMouseDown:
        break;
    case EventType::leftMouseDragged: {
        auto target = native_->mouseDownView.lock();
        if (target && target->window() == this)
            deliver(target.get(), [](View& v, const MouseEvent& m) { v.mouseDragged(m); });
        if (auto gesture = native_->pan.lock()) gesture->pointerDragged(mouse.locationInWindow);
        updateHover(mouse);
        break;
    }
    case EventType::leftMouseUp: {
        auto target = native_->mouseDownView.lock();
        native_->mouseDownView.reset();
        if (target && target->window() == this)
            deliver(target.get(), [](View& v, const MouseEvent& m) { v.mouseUp(m); });
        if (auto gesture = native_->pan.lock()) {
            native_->pan.reset();
            gesture->pointerUp(mouse.locationInWindow);
        }
        break;
    }
    case EventType::rightMouseUp: {
        auto target = native_->mouseDownView.lock();
        native_->mouseDownView.reset();
        if (target && target->window() == this)
            deliver(target.get(), [](View& v, const MouseEvent& m) { v.rightMouseUp(m); });
        break;
    }
    case EventType::mouseMoved: {
        View* hit = root->hitTest(mouse.locationInWindow);
        if (hit)
            native_->setCursor(hit->cursor() == Cursor::pointingHand ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
        updateHover(mouse);
        if (hit && !hit->toolTip().empty()) {
            if (native_->toolTipView.lock().get() != hit) {
                QToolTip::hideText();
                native_->toolTipView = hit->shared_from_this();
                native_->toolTipTimer.start(toolTipDelayMilliseconds);
            }
        } else if (!native_->toolTipView.expired()) {
            native_->toolTipView.reset();
            native_->toolTipTimer.stop();
            QToolTip::hideText();
        }
        if (acceptsMouseMoved_ && hit) deliver(hit, [](View& v, const MouseEvent& m) { v.mouseMoved(m); });
        break;
    }
    default:
        break;
    }
}

void Window::updateHover(const MouseEvent& mouse)
{
    if (!contentView_) return;
    std::vector<std::shared_ptr<View>> inside;
    bool key = isKeyWindow();
    Point at = mouse.locationInWindow;
    // A view is under the pointer inside its bounds as every ancestor's bounds clip them, so
    // subtrees whose shown part misses the pointer are skipped whole.
    auto visit = [&](auto&& self, View& v, const geometry::AffineTransform& toWindow, Rect clip) -> void {
        if (v.isHidden()) return;
        Rect shown = toWindow.apply(v.bounds()).intersection(clip);
        if (!shown.contains(at)) return;
        if (v.tracksHover() && (!v.tracksHoverOnlyInKeyWindow() || key))
            inside.push_back(v.shared_from_this());
        for (auto& child : v.subviews())
            self(self, *child, child->transformToSuperview().concatenating(toWindow), shown);
    };
    Rect window(0, 0, native_->width(), native_->height());
    visit(visit, *contentView_, contentView_->transformToSuperview(), window);

    auto was = std::move(native_->hovered);
    native_->hovered.clear();
    for (auto& v : inside)
        native_->hovered.push_back(v);
    auto contains = [](const auto& list, const View* v) {
        return std::any_of(list.begin(), list.end(), [&](const auto& w) {
            if constexpr (std::is_same_v<std::decay_t<decltype(w)>, std::weak_ptr<View>>)
                return w.lock().get() == v;
            else
                return w.get() == v;
        });
    };
    for (auto& weak : was) {
        auto v = weak.lock();
        if (v && !contains(inside, v.get())) {
            MouseEvent local = mouse;
            local.type = EventType::mouseExited;
            local.locationInView = v->convertPoint(mouse.locationInWindow, nullptr);
            v->mouseExited(local);
        }
    }
    for (auto& v : inside) {
        if (contains(was, v.get())) continue;
        MouseEvent local = mouse;
        local.type = EventType::mouseEntered;
        local.locationInView = v->convertPoint(mouse.locationInWindow, nullptr);
        v->mouseEntered(local);
    }
}

void Window::dispatchKey(const Event& event)
{
    const KeyEvent& key = event.key;
    auto root = contentView_;
    if (event.type == EventType::keyUp) {
        if (auto target = keep(firstResponder_)) target->keyUp(key);
        return;
    }
    if (event.type == EventType::flagsChanged) {
        if (auto target = keep(firstResponder_)) target->flagsChanged(key);
        return;
    }
    // Key equivalents of the shown views first, then the default button, the main menu, and
    // only then the first responder and its chain.
    if (root && !root->isHidden() && root->performKeyEquivalent(key)) return;
    bool plain = (key.modifierFlags & ~numericPadModifier) == 0;
    if (defaultButton_ && plain &&
        (key.keyCode == KeyCode::returnKey || key.keyCode == KeyCode::keypadEnter)) {
        Button* button = defaultButton_;
        if (button->window() == this && !button->isHiddenOrHasHiddenAncestor() && button->isEnabled()) {
            auto held = keep(static_cast<View*>(button));
            button->performClick();
            return;
        }
    }
    if (Application* app = Application::shared())
        if (auto menu = app->mainMenu())
            if (menu->performKeyEquivalent(key)) return;
    if (auto target = keep(firstResponder_))
        target->keyDown(key);
    else
        keyDownReachedWindow(key);
}

void Window::keyDownReachedWindow(const KeyEvent& key)
{
    if (key.keyCode == KeyCode::tab &&
        !(key.modifierFlags & (commandModifier | optionModifier | controlModifier)))
        selectNextKeyView(key.modifierFlags & shiftModifier);
}

void Window::viewVisibilityChanged(View& view)
{
    if (firstResponder_ && firstResponder_->isDescendantOf(view) && view.isHidden())
        makeFirstResponder(nullptr);
}

void Window::viewWillLeave(View& view)
{
    if (firstResponder_ && firstResponder_->isDescendantOf(view)) {
        firstResponder_->resignFirstResponder();
        firstResponder_ = nullptr;
    }
    if (defaultButton_ && static_cast<View*>(defaultButton_)->isDescendantOf(view)) defaultButton_ = nullptr;
    auto down = native_->mouseDownView.lock();
    if (down && down->isDescendantOf(view)) native_->mouseDownView.reset();
}

void Window::accessibilityChanged(View& view) { accessibility::viewChanged(*this, view); }

} // namespace platform::shell
