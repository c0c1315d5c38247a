/*
 * Shows a content view in a borderless pop-up window placed beside an anchor. The window is made
 * on the first show and reused, while the panel around the content and the position are made anew
 * each time. The window's event hook closes it on outside presses and Escape through close(),
 * which hides the window before telling the owner.
 */
#include "Platform/Shell/Popover.hpp"

#include "Platform/Shell/Appearance.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <algorithm>

namespace platform::shell {

using geometry::Point;
using geometry::Rect;
using geometry::Size;

namespace {
constexpr double gap = 6;
}

// Defined here, like the destructor, because the header only declares Window and a unique_ptr to
// it needs the full type to delete it.
Popover::Popover() = default;

Popover::~Popover()
{
    // Hides the window directly, so destroying a shown popover does not call onDidClose.
    if (window_) window_->orderOut();
}

void Popover::setContentView(std::shared_ptr<View> view)
{
    content_ = std::move(view);
    // A view without a width has not been sized yet, so the earlier size stays, 240 by 120 at
    // first.
    if (content_ && content_->frame().size.width > 0) size_ = content_->frame().size;
}

void Popover::setContentSize(Size size)
{
    if (size.width > 0 && size.height > 0) size_ = size;
}

void Popover::show(Rect anchor, View& view, RectEdge edge)
{
    Window* host = view.window();
    if (!host || !content_) return;
    if (!window_) {
        window_ = std::make_unique<Window>(Rect(0, 0, size_.width, size_.height), borderlessWindow);
        window_->setPopup(true);
        window_->setOpaque(false);
        window_->setBackgroundColor(graphics::Color::clear());
        window_->onWillDispatch = [this](const Event& event) {
            bool press = event.type == EventType::leftMouseDown || event.type == EventType::rightMouseDown ||
                         event.type == EventType::otherMouseDown;
            if (press) {
                // Event positions are relative to this window, so the panel's area starts at zero
                // wherever it is on the desktop.
                Rect inside(0, 0, size_.width, size_.height);
                if (!inside.contains(event.mouse.locationInWindow)) {
                    close();
                    return true;
                }
            }
            if (event.type == EventType::keyDown && event.key.keyCode == KeyCode::escape) {
                close();
                return true;
            }
            return false;
        };
    }
    // The chrome: a rounded dark panel holding the content.
    auto chrome = std::make_shared<View>(Rect(0, 0, size_.width, size_.height));
    chrome->setBackgroundColor(Appearance::popoverColor());
    chrome->setCornerRadius(Appearance::popoverCornerRadius);
    chrome->setBorderWidth(1);
    chrome->setBorderColor(Appearance::controlBorderColor());
    chrome->setMasksToBounds(true);
    // The content fills the panel, and the mask makes it follow later size changes.
    content_->setFrame({0, 0, size_.width, size_.height});
    content_->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    chrome->addSubview(content_);
    window_->setContentView(chrome);

    Rect inWindow = view.convertRectTo(anchor, nullptr);
    Rect content = host->contentRect();
    // From window to desktop coordinates: an anchor at (100, 50) in a window whose content starts
    // at (300, 200) lies at (400, 250).
    Rect onDesktop = inWindow.offsetBy(content.minX(), content.minY());
    Point origin;
    switch (edge) {
    case RectEdge::maxY:
        // Centred over the anchor: for one 40 by 20 at (400, 250) and a 240 by 120 panel, x is 420
        // - 120 = 300 and y is 270 + 6 = 276.
        origin = {onDesktop.midX() - size_.width / 2, onDesktop.maxY() + gap};
        break;
    case RectEdge::minY:
        origin = {onDesktop.midX() - size_.width / 2, onDesktop.minY() - gap - size_.height};
        break;
    case RectEdge::minX:
        origin = {onDesktop.minX() - gap - size_.width, onDesktop.midY() - size_.height / 2};
        break;
    case RectEdge::maxX:
        origin = {onDesktop.maxX() + gap, onDesktop.midY() - size_.height / 2};
        break;
    }
    if (auto screen = host->screen()) {
        Rect area = screen->visibleFrame;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids. A panel wider than the screen starts at its left edge.
        origin.x = std::clamp(origin.x, area.minX(), std::max(area.minX(), area.maxX() - size_.width));
        origin.y = std::clamp(origin.y, area.minY(), std::max(area.minY(), area.maxY() - size_.height));
    }
    window_->setFrame({origin, size_}, false);
    window_->makeKeyAndOrderFront();
}

void Popover::close()
{
    // Closing twice is harmless: onDidClose is not called when nothing is shown.
    if (!isShown()) return;
    window_->orderOut();
    if (onDidClose) {
        // Copied because the callback may replace onDidClose while it runs.
        auto callback = onDidClose;
        callback();
    }
}

bool Popover::isShown() const { return window_ && window_->isVisible(); }

} // namespace platform::shell
