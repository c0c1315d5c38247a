/*
 * Filters a window's events before dispatch and decides when its frame must be kept exactly. An
 * event meets the freeze first, then the menu handler, then the launcher panel, and the first to
 * take it ends its path.
 */
#include "Clanktide/App/OverlayWindow.hpp"

#include "Clanktide/App/Collaborators.hpp"

namespace clanktide {

using platform::shell::Event;
using platform::shell::EventType;

OverlayWindow::OverlayWindow(platform::geometry::Rect contentRect, std::uint32_t style)
    : Window(contentRect, style)
{
    onWillDispatch = [this](const Event& event) { return filterEvent(event); };
}

void OverlayWindow::setCheckpointInputFrozen(bool frozen)
{
    frozen_ = frozen;
    // Either reason is enough: unfreezing a window that still fills the visible frame gives false
    // || true, so the exact frame stays.
    setKeepsExactFrame(frozen_ || fills_);
}

void OverlayWindow::setFillsVisibleFrame(bool fills)
{
    fills_ = fills;
    setKeepsExactFrame(frozen_ || fills_);
}

bool OverlayWindow::isDroppedWhileFrozen(EventType type)
{
    switch (type) {
    case EventType::mouseEntered:
    case EventType::mouseExited:
        return false;
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::keyDown:
    case EventType::keyUp:
    case EventType::flagsChanged:
    case EventType::rotate:
    case EventType::scrollWheel:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
    case EventType::magnify:
    case EventType::swipe:
        return true;
    }
    // A kind not listed above passes the freeze, so a new input kind must be added to the dropped
    // cases.
    return false;
}

bool OverlayWindow::filterEvent(const Event& event)
{
    if (frozen_ && isDroppedWhileFrozen(event.type)) return true;
    if (onMenuEvent && onMenuEvent(event)) return true;
    // The lock keeps the panel alive during the call; once the panel is gone, key downs go on to
    // normal dispatch.
    if (event.type == EventType::keyDown)
        if (auto controls = compactControls.lock()) return controls->navigate(event.key);
    return false;
}

} // namespace clanktide
