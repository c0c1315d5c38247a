/*
 * Joins one window to a scene view that fills it, and passes most calls straight to one or the
 * other. Input runs from the view through small forwarding lambdas to the host's callbacks. A
 * resize runs from the window through a layout of the content view to onSizeChanged. Snapshots
 * take the scene directly from the view and render it without the window's layers.
 */
#include "Platform/Shell/ViewHost.hpp"

#include "Platform/Gpu/GpuContext.hpp"
#include "Platform/Render/Renderer.hpp"
#include "Platform/Scene/FrameHost.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/Window.hpp"

#include <algorithm>
#include <cmath>

namespace platform::shell {

using geometry::Rect;
using geometry::Size;

ViewHost::ViewHost(Size size)
{
    gpu::GpuContext::shared(); // fails here, with its reason, when there is no GL
    window_ =
        std::make_unique<Window>(Rect(0, 0, size.width, size.height),
                                 titledWindow | closableWindow | miniaturizableWindow | resizableWindow);
    window_->center();
    view_ = std::make_shared<SceneView>(Rect(0, 0, size.width, size.height));
    view_->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
    view_->setAcceptsFirstResponder(true);
    window_->contentView()->addSubview(view_);
    window_->makeFirstResponder(view_.get());
    // Captures the callback member by reference, so one assigned after construction is still used
    // and an empty one is skipped. The references hold because the host can't be copied and the
    // callbacks, declared before window_ and view_, are destroyed after them.
    auto forward = [](auto& callback) {
        return [&callback](const auto& event) {
            if (callback) callback(event);
        };
    };
    view_->onKeyDown = forward(onKeyDown);
    view_->onKeyUp = forward(onKeyUp);
    view_->onMouseDown = forward(onMouseDown);
    view_->onMouseDragged = forward(onMouseDragged);
    view_->onMouseUp = forward(onMouseUp);
    view_->onMouseMoved = forward(onMouseMoved);
    window_->setAcceptsMouseMovedEvents(true);
    window_->onDidResize = [this] {
        // The scene takes the new size before the caller hears of it.
        window_->contentView()->layoutSubtreeIfNeeded();
        if (onSizeChanged) onSizeChanged(this->size());
    };
}

ViewHost::~ViewHost()
{
    // The window's content view shares ownership of the scene view, so the scene is detached here
    // and not left to the view's destruction.
    if (view_) view_->presentScene(nullptr);
}

void ViewHost::presentScene(std::shared_ptr<scene::Scene> scene) { view_->presentScene(std::move(scene)); }
std::shared_ptr<scene::Scene> ViewHost::scene() const { return view_->scene(); }
scene::FrameHost& ViewHost::frameHost() { return view_->frameHost(); }
render::Renderer& ViewHost::renderer() { return window_->sceneRenderer(); }

void ViewHost::show() { window_->makeKeyAndOrderFront(); }
void ViewHost::hide() { window_->orderOut(); }
bool ViewHost::isVisible() const { return window_->isVisible(); }
void ViewHost::setTitle(const std::string& title) { window_->setTitle(title); }
Size ViewHost::size() const { return window_->contentView()->bounds().size; }

void ViewHost::resize(Size size)
{
    // The negated comparisons turn away NaN along with sizes below one point. A width of 300.4
    // passes and is rounded to 300.
    if (!(size.width >= 1) || !(size.height >= 1)) return;
    window_->setContentSize({std::round(size.width), std::round(size.height)});
}

double ViewHost::backingScale() const { return window_->backingScale(); }
double ViewHost::frameRate() const { return window_->frameRate(); }

void ViewHost::setPaused(bool paused) { view_->setPaused(paused); }
bool ViewHost::isPaused() const { return view_->isPaused(); }

void ViewHost::renderFrame() { window_->display(); }

graphics::Bitmap ViewHost::snapshot()
{
    auto scene = view_->scene();
    double scale = backingScale();
    Size points = size();
    // Keeps at least one pixel per side, so a size that rounds to zero still gives a bitmap.
    int pw = std::max(1, int(std::lround(points.width * scale)));
    int ph = std::max(1, int(std::lround(points.height * scale)));
    if (!scene) return graphics::Bitmap(pw, ph);
    return renderer().snapshot(*scene, pw, ph, scale);
}

} // namespace platform::shell
