// The toolkit window under a Window: its events turned into the shell's, its frame pacing.
#include "Platform/Shell/Private/NativeWindow.hpp"

#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/KeyTranslation.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/Private/Accessibility.hpp"
#include "Platform/Shell/Private/QtGeometry.hpp"
#include "Platform/Shell/Private/SharedHandle.hpp"
#include "Platform/Shell/Private/WindowCompositor.hpp"
#include "Platform/Shell/Private/X11.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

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

// Bounds for frameRate: a 30 Hz screen is paced at 60 and a 144 Hz one at 120.
constexpr double minimumFrameRate = 60;
constexpr double maximumFrameRate = 120;

std::uint32_t pressedBits(Qt::MouseButtons buttons)
{
    std::uint32_t bits = 0;
    if (buttons & Qt::LeftButton) bits |= leftButtonPressed;
    if (buttons & Qt::RightButton) bits |= rightButtonPressed;
    // Every button besides left and right shares one bit, so two of them held together look like
    // one.
    if (buttons & ~(Qt::LeftButton | Qt::RightButton)) bits |= otherButtonPressed;
    return bits;
}

// Caps Lock and AltGr count as modifier keys here although modifierBit has no bit for them; their
// changes carry just the flags the toolkit reports.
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
        // Control acts as the command modifier, and Meta or Super takes the control role below.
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

} // namespace

Window::Native::Native(shell::Window& owner) : owner(owner)
{
    // The GPU surface made with the compositor sets the OpenGL format (alpha 8: transparent windows
    // get a 32-bit visual).
    frameClock.start();
    toolTipTimer.setSingleShot(true);
    QObject::connect(&toolTipTimer, &QTimer::timeout, this, [this] {
        // The view may be gone by the time the timer fires, so it is locked first and its text
        // read at that moment.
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
    // Written as a negation so that NaN falls back to the minimum along with zero and negative
    // rates.
    if (!(refresh > 0)) refresh = minimumFrameRate;
    return std::clamp(refresh, minimumFrameRate, maximumFrameRate);
}

void Window::Native::scheduleFrame()
{
    // One request stays outstanding at a time, however often this is called. An unexposed window
    // asks for nothing; exposeEvent renders it once it shows.
    if (updatePending || !isExposed()) return;
    updatePending = true;
    requestUpdate();
}

bool Window::Native::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest: {
        // Cleared before rendering, otherwise a scheduleFrame call made during this update would
        // be dropped.
        updatePending = false;
        // Qt's loop may come back sooner than the display refreshes (no vsync under a virtual
        // display); scene frames wait for their interval.
        if (wantsSceneFrames && !needsComposite) {
            // At 60 Hz the interval is about 16.67 ms, and the 5% tolerance lets a frame through
            // from about 15.83 ms, so a slightly early wakeup doesn't cost a whole refresh.
            qint64 interval = qint64(1e9 / frameRate());
            qint64 since = frameClock.nsecsElapsed() - lastFrameNanos;
            // A negative lastFrameNanos skips the wait. An early request is posted again instead
            // of blocking, so other events keep flowing.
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
        // With no handler set, closing is allowed.
        bool allowed = !owner.onShouldClose || owner.onShouldClose();
        if (allowed) owner.orderOut();
        return true;
    }
    case QEvent::Leave: {
        MouseEvent none;
        // A point far outside the window stands for no position, so the hover update finds no view
        // under the pointer.
        none.locationInWindow = {-1e9, -1e9};
        owner.updateHover(none);
        toolTipTimer.stop();
        return QWindow::event(event);
    }
    case QEvent::ScreenChangeInternal:
        // The new screen may have another pixel density, so the window must be composited again
        // even if no view is dirty.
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
    // Qt also sends this event when the window stops being exposed, and then there is nothing to
    // draw.
    if (!isExposed()) return;
    needsComposite = true;
    owner.render();
}

void Window::Native::resizeEvent(QResizeEvent*)
{
    // A geometry other than the requested one was imposed from outside, for instance by the window
    // manager, and is put back when the owner keeps its exact frame.
    if (owner.keepsExactFrame_ && requestedGeometry.isValid() && geometry() != requestedGeometry &&
        !restorePosted) {
        // The flag is shared with moveEvent, so a resize and a move arriving together post one
        // restore.
        restorePosted = true;
        // Waiting for the next turn of the event loop avoids calling setGeometry from inside the
        // event it would trigger again. The condition is tested anew there, since either side may
        // have changed meanwhile.
        QTimer::singleShot(0, this, [this] {
            restorePosted = false;
            if (owner.keepsExactFrame_ && geometry() != requestedGeometry) setGeometry(requestedGeometry);
        });
    }
    // The content view gets its new size before onDidResize and the render, so both work with the
    // new layout.
    if (owner.contentView_) owner.contentView_->setFrame({0, 0, double(width()), double(height())});
    needsComposite = true;
    if (owner.onDidResize) owner.onDidResize();
    if (isExposed()) owner.render();
}

void Window::Native::moveEvent(QMoveEvent*)
{
    // The same restore as in resizeEvent, for a window that was moved without being resized.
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

namespace {
// A key press or release; modifier keys become a modifier change carrying the key's own bit set on a
// press and cleared on a release, whichever state the toolkit reports.
Event keyEventOf(Window::Native& w, const QKeyEvent& e, bool pressed)
{
    Event event;
    // The clock keeps state to detect wraps, so the time is converted once per event and copied to
    // the key part below.
    event.timestamp = w.clock.seconds(e.timestamp());
    bool keypad = e.modifiers() & Qt::KeypadModifier;
    event.key.keyCode = keyCodeForToolkitKey(e.key(), keypad);
    event.key.characters = e.text().toStdString();
    event.key.isRepeat = e.isAutoRepeat();
    event.key.modifierFlags = modifierFlagsForToolkitMask(std::uint32_t(e.modifiers().toInt()));
    if (isModifierKey(e.key())) {
        event.type = EventType::flagsChanged;
        // The bit must be forced both ways because a toolkit may report the state from before the
        // key took effect: a Shift press has to arrive with Shift set, its release without.
        if (pressed)
            event.key.modifierFlags |= modifierBit(e.key());
        else
            event.key.modifierFlags &= ~modifierBit(e.key());
        // A modifier change types nothing, so text the toolkit attached is dropped.
        event.key.characters.clear();
    } else {
        event.type = pressed ? EventType::keyDown : EventType::keyUp;
    }
    event.key.timestamp = event.timestamp;
    // Copied after the correction above, so the event and its key part agree.
    event.modifierFlags = event.key.modifierFlags;
    return event;
}
} // namespace

void Window::Native::keyPressEvent(QKeyEvent* e) { owner.sendEvent(keyEventOf(*this, *e, true)); }

void Window::Native::keyReleaseEvent(QKeyEvent* e) { owner.sendEvent(keyEventOf(*this, *e, false)); }

namespace {
// Builds the event shared by presses, releases and moves; the caller picks the type and passes the
// running click count.
Event mouseEventOf(Window::Native& w, const QMouseEvent& e, EventType type, int clicks)
{
    Event event;
    event.type = type;
    event.timestamp = w.clock.seconds(e.timestamp());
    QPointF at = e.position();
    // Qt measures y down from the top while the shell's y goes up: in a window 600 high, Qt's y of
    // 10 becomes 590.
    event.mouse.locationInWindow = {at.x(), w.height() - at.y()};
    event.mouse.button = e.button() == Qt::LeftButton    ? MouseButton::left
                         : e.button() == Qt::RightButton ? MouseButton::right
                                                         : MouseButton::other;
    // These are the buttons held at the time of the event, unlike `button`, which names the one
    // that caused it.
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
    // The distance is taken from the previous press, not the first of the series, and a press with
    // another button starts over at 1. The count has no upper limit, so a third quick press gives
    // 3.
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
    // A release carries the count of the latest press, so the down and up of a double click both
    // say 2.
    owner.sendEvent(mouseEventOf(*this, *e, upType(e->button()), clicks));
}

void Window::Native::mouseMoveEvent(QMouseEvent* e)
{
    // Kept in screen coordinates for the tooltip timer, which shows its text there.
    lastGlobalMouse = e->globalPosition().toPoint();
    EventType type = EventType::mouseMoved;
    // With several buttons held, left wins over right and right over the others, so a drag has a
    // single type.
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
    // Devices that report pixel distances are marked as precise; the rest fall back to wheel
    // notches, where an angle delta of 240 gives 2.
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
    // The ring drawn while the window was key has to go, so a new composite is needed even with no
    // dirty view.
    needsComposite = true;
    scheduleFrame();
    if (owner.onDidResignKey) owner.onDidResignKey();
}

} // namespace platform::shell
