/*
 * Hosts the arena scene in a transparent view and passes keyboard, mouse and size changes on to
 * it. Input arrives from the window, is checked against the arena's input state where that
 * matters, and goes through ArenaSceneControl; keys the arena declines go to the base view.
 */
#include "Clanktide/App/ArenaView.hpp"

#include "Clanktide/App/Collaborators.hpp"
#include "Platform/Shell/Window.hpp"

namespace clanktide {

using namespace platform::shell;

ArenaView::ArenaView(platform::geometry::Rect frame) : SceneView(frame)
{
    setAllowsTransparency(true);
    setAccessibilityLabel("Clanktide arena");
    setAccessibilityIdentifier("clanktide-arena");
}

void ArenaView::setArena(std::shared_ptr<ArenaSceneControl> arena)
{
    arena_ = std::move(arena);
    // A null arena also takes the old scene off the view.
    presentScene(arena_ ? arena_->node() : nullptr);
}

bool ArenaView::acceptsFirstResponder() const { return arena_ && arena_->gameplayInputEnabled(); }

void ArenaView::keyDown(const KeyEvent& event)
{
    if (arena_ && arena_->gameplayInputEnabled() && arena_->forwardKeyEvent(event, true)) return;
    View::keyDown(event);
}

void ArenaView::keyUp(const KeyEvent& event)
{
    // Unlike keyDown this does not ask whether input is enabled, so a key held when the input is
    // switched off still has its release reported.
    if (arena_ && arena_->forwardKeyEvent(event, false)) return;
    View::keyUp(event);
}

void ArenaView::flagsChanged(const KeyEvent& event)
{
    if (arena_) arena_->flagsChanged(event);
}

void ArenaView::forwardMouse(EventType type, const MouseEvent& event)
{
    if (!arena_) return;
    Event forwarded;
    forwarded.type = type;
    forwarded.mouse = event;
    forwarded.mouse.type = type;
    // The scene works in its own coordinates, so the view's point is converted before the event is
    // passed on.
    forwarded.mouse.locationInScene = convertPointToScene(event.locationInView);
    arena_->mouseEvent(forwarded);
}

void ArenaView::mouseDown(const MouseEvent& event) { forwardMouse(EventType::leftMouseDown, event); }
void ArenaView::mouseUp(const MouseEvent& event) { forwardMouse(EventType::leftMouseUp, event); }
void ArenaView::mouseDragged(const MouseEvent& event) { forwardMouse(EventType::leftMouseDragged, event); }

void ArenaView::mouseMoved(const MouseEvent& event)
{
    // Hover counts only while the arena is the key window.
    if (window() && !window()->isKeyWindow()) return;
    forwardMouse(EventType::mouseMoved, event);
}

void ArenaView::layout()
{
    SceneView::layout();
    auto size = bounds().size;
    // Sizes at or below the minimum, such as an empty frame before the first real layout, leave
    // the scene at its last size.
    if (arena_ && size.width > minimumSceneSide && size.height > minimumSceneSide) arena_->resize(size);
}

void ArenaView::didMoveToWindow()
{
    SceneView::didMoveToWindow();
    // Takes the keyboard only if an arena with input enabled is already set; otherwise
    // showPlayingArena does it later.
    if (window() && acceptsFirstResponder()) window()->makeFirstResponder(this);
}

} // namespace clanktide
