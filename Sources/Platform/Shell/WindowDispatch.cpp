// How a window hands events to its views: mouse and key routing, hover, tool tips, view changes.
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

// Counted from the pointer's arrival on a view, not from its last movement: the mouse-moved case
// starts the timer only when the hit view changes.
constexpr int toolTipDelayMilliseconds = 700;

} // namespace

// The window's filter runs before any press, hover or focus state is touched, so a dropped event
// leaves no trace here. Key and modifier events go to dispatchKey; all other types, scrolling
// included, go to dispatchMouse, which ignores those it has no case for.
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
        // Held for the length of the call, since a handler may take the view out of the tree.
        auto held = keep(hit);
        ScrollEvent scroll = event.scroll;
        scroll.locationInView = hit->convertPoint(scroll.locationInWindow, nullptr);
        hit->scrollWheel(scroll);
        return;
    }
    MouseEvent mouse = event.mouse;
    // Each recipient gets its own copy of the event with the location converted to its
    // coordinates, so one handler's view of the event cannot affect the next. A null target is a
    // no-op, which lets callers pass a failed hit test straight in.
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
        // A background drag hands the pointer to the window system and returns early, so the view
        // sees no mouseDown, takes no focus and is not recorded as the pressed view.
        if (movable_ && movableByBackground_ && hit->mouseDownCanMoveWindow()) {
            native_->startSystemMove();
            return;
        }
        // Focus moves before mouseDown is delivered, so the handler already runs with the new
        // first responder. A refusal is ignored and the click still arrives.
        if (hit->becomesFirstResponderOnClick() && hit->isEnabledForInput()) makeFirstResponder(hit);
        // Remembered weakly, so that later drags and the release go to the pressed view even when
        // the pointer has left it, without keeping a removed view alive.
        native_->mouseDownView = hit->shared_from_this();
        // The nearest pan gesture on the view or around it tracks the drag.
        native_->pan.reset();
        // The walk goes outwards from the hit view and stops at the first view with a recognizer;
        // only that view's front recognizer is used. It hears of the press before the view does.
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
        // A press that hits nothing clears the target, so the matching release is not sent to a
        // view from an earlier press. Both buttons share this one slot.
        native_->mouseDownView = hit ? hit->shared_from_this() : nullptr;
        deliver(hit, [](View& v, const MouseEvent& m) { v.rightMouseDown(m); });
        break;
    }
    case EventType::otherMouseDown:
        break;
    case EventType::leftMouseDragged: {
        // The pressed view may have been destroyed or moved to another window since the press,
        // hence the lock and the window check. The gesture is tracked separately and goes on
        // without it.
        auto target = native_->mouseDownView.lock();
        if (target && target->window() == this)
            deliver(target.get(), [](View& v, const MouseEvent& m) { v.mouseDragged(m); });
        if (auto gesture = native_->pan.lock()) gesture->pointerDragged(mouse.locationInWindow);
        updateHover(mouse);
        break;
    }
    case EventType::leftMouseUp: {
        auto target = native_->mouseDownView.lock();
        // Cleared before the handler runs, so that anything the handler sets off already finds the
        // press finished. The pan gesture below is released in the same order.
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
        // Over no view the cursor stays as it was.
        if (hit)
            native_->setCursor(hit->cursor() == Cursor::pointingHand ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
        updateHover(mouse);
        // Moving within one view leaves its timer running; moving to another view with a tip hides
        // the old text and starts the wait again. A view without a tip, or no view, cancels both.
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
        // Only this delivery depends on the flag; cursor, hover and tool tips are handled above
        // regardless.
        if (acceptsMouseMoved_ && hit) deliver(hit, [](View& v, const MouseEvent& m) { v.mouseMoved(m); });
        break;
    }
    default:
        break;
    }
}

// Collects the views now under the pointer, compares them with the previous set, then sends exits
// before entries. Views present in both sets hear nothing.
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
        // The clip narrows on the way down. A child 100 wide placed at x = 80 in a parent 100 wide
        // is shown only from 80 to 100, so a pointer at 120 misses it.
        Rect shown = toWindow.apply(v.bounds()).intersection(clip);
        if (!shown.contains(at)) return;
        if (v.tracksHover() && (!v.tracksHoverOnlyInKeyWindow() || key))
            inside.push_back(v.shared_from_this());
        // All children are visited rather than just the topmost, so overlapping siblings can be
        // hovered together, along with their ancestors.
        for (auto& child : v.subviews())
            self(self, *child, child->transformToSuperview().concatenating(toWindow), shown);
    };
    Rect window(0, 0, native_->width(), native_->height());
    visit(visit, *contentView_, contentView_->transformToSuperview(), window);

    // The stored set is replaced before any callback, so a handler that causes another hover
    // update is compared with the new state and not the old one.
    auto was = std::move(native_->hovered);
    native_->hovered.clear();
    for (auto& v : inside)
        native_->hovered.push_back(v);
    // Works on both the weak and the shared list. A destroyed view locks to null and so matches no
    // live one.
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
    // The shared pointers in `inside` keep these views alive while earlier callbacks change the
    // tree.
    for (auto& v : inside) {
        if (contains(was, v.get())) continue;
        MouseEvent local = mouse;
        local.type = EventType::mouseEntered;
        local.locationInView = v->convertPoint(mouse.locationInWindow, nullptr);
        v->mouseEntered(local);
    }
}

// Key releases and modifier changes go to the first responder alone and are dropped when there is
// none. Key presses pass through a chain in which the first taker ends the search.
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
    // The numeric pad bit does not count as a modifier here, so keypad Enter still qualifies.
    // Shift+Return is not plain and goes on to the menu and the first responder.
    bool plain = (key.modifierFlags & ~numericPadModifier) == 0;
    if (defaultButton_ && plain &&
        (key.keyCode == KeyCode::returnKey || key.keyCode == KeyCode::keypadEnter)) {
        Button* button = defaultButton_;
        // A button that is elsewhere, hidden or disabled does not swallow Return; the key carries
        // on down the chain.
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

// Last stop for an unhandled key press. Tab moves the focus forwards and Shift+Tab backwards,
// while Tab with command, option or control does nothing.
void Window::keyDownReachedWindow(const KeyEvent& key)
{
    if (key.keyCode == KeyCode::tab &&
        !(key.modifierFlags & (commandModifier | optionModifier | controlModifier)))
        selectNextKeyView(key.modifierFlags & shiftModifier);
}

// Hiding a view must not leave the keyboard with something invisible inside it, so focus returns
// to the window. Showing a view changes nothing.
void Window::viewVisibilityChanged(View& view)
{
    if (firstResponder_ && firstResponder_->isDescendantOf(view) && view.isHidden())
        makeFirstResponder(nullptr);
}

// Must run while the view is still in the tree, because the descendant tests depend on its
// ancestry. The first responder and default button are raw pointers and would dangle if the
// subtree were destroyed. The responder is cleared whatever its resignation does, and a press in
// progress inside the subtree is forgotten.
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
