/*
 * Turns a press, drags and a release into began, changed and ended calls. Points are stored in
 * window coordinates and converted when asked for, so one pan can be read in different views.
 */
#include "Platform/Shell/PanGesture.hpp"

#include "Platform/Shell/View.hpp"

#include <cmath>

namespace platform::shell {

using geometry::Point;
using geometry::Vector;

namespace {
// The linear part of a view's window transform applied to a window vector, inverted.
Vector toView(Vector v, const View* in)
{
    if (!in) return v;
    // Vectors have no position, so the offset part is left out. In a view drawn at twice its size,
    // a window drag of (10, 0) reads as (5, 0).
    auto t = in->transformToWindow().inverted();
    return {t.a * v.dx + t.c * v.dy, t.b * v.dx + t.d * v.dy};
}
Vector fromView(Vector v, const View* in)
{
    if (!in) return v;
    auto t = in->transformToWindow();
    return {t.a * v.dx + t.c * v.dy, t.b * v.dx + t.d * v.dy};
}
} // namespace

Vector PanGesture::translation(const View* in) const { return toView(current_ - start_, in); }

void PanGesture::setTranslation(Vector value, const View* in)
{
    Vector inWindow = fromView(value, in);
    // Moves the start, not the pointer: a zero value puts the start at the current point.
    start_ = current_ - inWindow;
}

Point PanGesture::location(const View* in) const
{
    return in ? in->convertPoint(current_, nullptr) : current_;
}

void PanGesture::fire()
{
    if (!onAction) return;
    auto action = onAction;
    action(*this);
}

void PanGesture::pointerDown(Point at)
{
    tracking_ = true;
    state_ = GestureState::possible;
    start_ = current_ = at;
}

void PanGesture::pointerDragged(Point at)
{
    if (!tracking_) return;
    current_ = at;
    if (state_ == GestureState::possible) {
        Vector moved = current_ - start_;
        // A move of (2, 2) is about 2.83 points and stays a click; (3, 0) begins the pan, and
        // translation() includes those 3 points.
        if (std::hypot(moved.dx, moved.dy) < hysteresis) return;
        state_ = GestureState::began;
        fire();
        return;
    }
    state_ = GestureState::changed;
    fire();
}

void PanGesture::pointerUp(Point at)
{
    if (!tracking_) return;
    tracking_ = false;
    current_ = at;
    if (state_ == GestureState::began || state_ == GestureState::changed) {
        state_ = GestureState::ended;
        fire();
    }
    // Reset after the action, which must still read the ended state.
    state_ = GestureState::possible;
}

} // namespace platform::shell
