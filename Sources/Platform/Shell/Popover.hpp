#pragma once

#include "Platform/Geometry/Rect.hpp"

#include <functional>
#include <memory>

namespace platform::shell {

class View;
class Window;

enum class RectEdge { minX, minY, maxX, maxY };

// A transient panel showing a content view next to an anchor rectangle of a view. It closes on
// Escape and on a click outside it, which it consumes (so pressing the anchor button again only
// closes it).
class Popover {
public:
    Popover();
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    void setContentView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& contentView() const { return content_; }
    void setContentSize(geometry::Size size);
    geometry::Size contentSize() const { return size_; }

    // Shows the panel on `edge` of `anchor` (in `view`'s coordinates; y-up `maxY` is above),
    // kept on the screen. Does nothing when the view is in no window.
    void show(geometry::Rect anchor, View& view, RectEdge edge);
    void close();
    bool isShown() const;
    // The panel's window while it exists (tests).
    Window* window() const { return window_.get(); }

    std::function<void()> onDidClose;

private:
    std::shared_ptr<View> content_;
    geometry::Size size_{240, 120};
    std::unique_ptr<Window> window_;
};

} // namespace platform::shell
