/*
 * Hosts a scene in a view and decides when it steps and when it needs drawing. The scene is held
 * by a FrameHost, which stepIfDue advances at the preferred rate; presenting, pausing, resizing
 * and stepping set drawRequested_, and sceneDrawn clears it. A lastStep_ of -1 makes the next
 * frame due at once. Input goes to the callbacks that are set, mouse events with a scene location
 * added, and otherwise to the base View.
 */
#include "Platform/Shell/SceneView.hpp"

#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/Window.hpp"

#include <cmath>

namespace platform::shell {

using geometry::Point;
using geometry::Rect;

SceneView::SceneView(Rect frame) : View(frame), host_(std::make_unique<scene::FrameHost>(frame.size))
{
    setAccessibilityRole(AccessibilityRole::scene);
}

SceneView::~SceneView()
{
    if (host_) host_->presentScene(nullptr);
}

void SceneView::presentScene(std::shared_ptr<scene::Scene> scene)
{
    // The size goes first, so the host already has the current one when the scene arrives.
    host_->setViewSize(bounds().size);
    host_->presentScene(std::move(scene));
    lastStep_ = -1;
    drawRequested_ = true;
    // A view outside a window skips this; didMoveToWindow asks for frames once it is in one.
    if (window()) window()->sceneFramesWanted();
}

std::shared_ptr<scene::Scene> SceneView::scene() const { return host_->scene(); }
scene::FrameHost& SceneView::frameHost() { return *host_; }

void SceneView::setPaused(bool paused)
{
    if (paused_ == paused) return;
    paused_ = paused;
    drawRequested_ = true;
    // Forgetting the last step makes the first frame after a pause due whatever the preferred
    // rate.
    if (!paused) lastStep_ = -1;
    if (window()) window()->sceneFramesWanted();
}

void SceneView::setPreferredFramesPerSecond(double fps)
{
    // Zero, negative, infinite and NaN rates all become 0, which means no limit of its own.
    preferredFps_ = std::isfinite(fps) && fps > 0 ? fps : 0;
}

void SceneView::setAllowsTransparency(bool allows)
{
    transparent_ = allows;
    drawRequested_ = true;
    if (window()) window()->setNeedsComposite();
}

bool SceneView::isDue(double now) const
{
    if (paused_ || !host_->scene()) return false;
    if (lastStep_ < 0 || preferredFps_ <= 0) return true;
    // At 30 frames per second the interval is 33.3 ms and a step is due from about 31.7 ms. On a
    // 60 Hz display a second frame arriving at 33.2 ms therefore counts, instead of the step
    // slipping to the third at 50 ms.
    double interval = 1.0 / preferredFps_;
    // A twentieth of slack: display frames do not land exactly on the interval.
    return now - lastStep_ >= interval - interval / 20;
}

bool SceneView::stepIfDue(double now)
{
    if (!isDue(now)) return false;
    host_->step(now);
    lastStep_ = now;
    drawRequested_ = true;
    return true;
}

void SceneView::layout()
{
    geometry::Size size = bounds().size;
    // An empty size is ignored, so the host keeps its last usable one, and an unchanged size
    // causes no redraw.
    if (size.width > 0 && size.height > 0 && size != host_->viewSize()) {
        host_->setViewSize(size);
        drawRequested_ = true;
    }
}

void SceneView::didMoveToWindow()
{
    drawRequested_ = true;
    // The window is looked up on each call, so the closure follows the view from window to window
    // and gives null outside one. It captures this, which holds because the view owns the host.
    host_->renderNode = [this](const scene::Node& node) -> std::shared_ptr<scene::Texture> {
        return window() ? window()->textureFromNode(node) : nullptr;
    };
    if (window()) window()->sceneFramesWanted();
}

Point SceneView::convertPointToScene(Point pointInView) const
{
    auto scene = host_->scene();
    // In a flipped view with bounds from y 0 to 100, a point at y 30 lies 70 above the bottom.
    Rect b = bounds();
    // Scenes take y-up points from the view's bottom-left.
    Point fromBottomLeft{pointInView.x - b.minX(),
                         isFlipped() ? b.maxY() - pointInView.y : pointInView.y - b.minY()};
    // Without a scene the result is the point measured from the view's bottom-left.
    return scene ? scene->convertPointFromView(fromBottomLeft, b.size) : fromBottomLeft;
}

std::shared_ptr<scene::Texture> SceneView::textureFromNode(const scene::Node& node)
{
    return host_->textureFromNode(node);
}

MouseEvent SceneView::withSceneLocation(const MouseEvent& event) const
{
    MouseEvent out = event;
    out.locationInScene = convertPointToScene(event.locationInView);
    return out;
}

void SceneView::mouseDown(const MouseEvent& e)
{
    // A set callback replaces the base handling, so the event goes no further unless the callback
    // passes it on. The handlers below work the same way.
    onMouseDown ? onMouseDown(withSceneLocation(e)) : View::mouseDown(e);
}
void SceneView::mouseUp(const MouseEvent& e)
{
    onMouseUp ? onMouseUp(withSceneLocation(e)) : View::mouseUp(e);
}
void SceneView::mouseDragged(const MouseEvent& e)
{
    onMouseDragged ? onMouseDragged(withSceneLocation(e)) : View::mouseDragged(e);
}
void SceneView::mouseMoved(const MouseEvent& e)
{
    onMouseMoved ? onMouseMoved(withSceneLocation(e)) : View::mouseMoved(e);
}
void SceneView::keyDown(const KeyEvent& e) { onKeyDown ? onKeyDown(e) : View::keyDown(e); }
void SceneView::keyUp(const KeyEvent& e) { onKeyUp ? onKeyUp(e) : View::keyUp(e); }
void SceneView::flagsChanged(const KeyEvent& e)
{
    onFlagsChanged ? onFlagsChanged(e) : View::flagsChanged(e);
}

AccessibilityInfo SceneView::accessibility() const
{
    AccessibilityInfo info = View::accessibility();
    // Fills in only an unknown role, so one that was set explicitly stays.
    if (info.role == AccessibilityRole::unknown) info.role = AccessibilityRole::scene;
    return info;
}

} // namespace platform::shell
