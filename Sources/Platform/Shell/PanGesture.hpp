#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Vector.hpp"

#include <functional>

namespace platform::shell {

class View;

enum class GestureState { possible, began, changed, ended, cancelled };

// Recognises a drag with the left button on its view (or a view inside it): once the pointer has
// moved a few points it begins, changes with each drag and ends on release, calling `onAction`
// each time. The view still gets its mouse-down and mouse-up. Main thread only.
class PanGesture {
public:
    static constexpr double hysteresis = 3; // points moved before the pan begins

    explicit PanGesture(std::function<void(PanGesture&)> action = {}) : onAction(std::move(action)) {}

    GestureState state() const { return state_; }
    View* view() const { return view_; }
    // The drag since it began (or since the last reset), in `view`'s coordinates (the window's
    // when null).
    geometry::Vector translation(const View* in) const;
    // Makes the translation so far read `value` in `in`'s coordinates (zero resets it).
    void setTranslation(geometry::Vector value, const View* in);
    // The pointer now, in `in`'s coordinates.
    geometry::Point location(const View* in) const;

    std::function<void(PanGesture&)> onAction;

    // For the window's dispatch.
    void attach(View* view) { view_ = view; }
    void pointerDown(geometry::Point inWindow);
    void pointerDragged(geometry::Point inWindow);
    void pointerUp(geometry::Point inWindow);
    bool isTracking() const { return tracking_; }

private:
    void fire();

    View* view_ = nullptr;
    GestureState state_ = GestureState::possible;
    bool tracking_ = false;
    geometry::Point start_, current_;
};

} // namespace platform::shell
