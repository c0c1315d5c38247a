#pragma once

#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Scene/Forward.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform::render {
class Renderer;
}

namespace platform::shell {

// A window that presents one scene through its GPU surface. Its frames follow the display: each
// presented frame asks the toolkit for the next one, and frames come no faster than the display
// refreshes, clamped to 60…120 per second. Each frame steps the scene (update, actions, physics
// hooks) and draws it. Key and mouse events are translated and handed to the callbacks; mouse
// locations are in the scene's coordinates, y up.
//
// Main thread only; needs the GUI application to exist.
class ViewHost {
public:
    // A hidden window of `size` points. Throws gpu::GpuError when there is no GL.
    explicit ViewHost(geometry::Size size = {1280, 800});
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void presentScene(std::shared_ptr<scene::Scene> scene);
    std::shared_ptr<scene::Scene> scene() const;
    scene::FrameHost& frameHost();
    render::Renderer& renderer();

    void show();
    void hide();
    bool isVisible() const;
    void setTitle(const std::string& title);
    // Points; the window manager may refuse or adjust it.
    geometry::Size size() const;
    void resize(geometry::Size size);
    // Pixels per point of the screen the window is on.
    double backingScale() const;
    // Frames per second the host aims at: the screen's refresh, clamped to 60…120.
    double frameRate() const;
    // A paused host steps and draws nothing until resumed.
    void setPaused(bool paused);
    bool isPaused() const;

    // Steps and draws one frame now, as the display loop does.
    void renderFrame();
    // What the window shows, rendered offscreen at its pixel size (row 0 the bottom).
    graphics::Bitmap snapshot();

    std::function<void(const KeyEvent&)> onKeyDown;
    std::function<void(const KeyEvent&)> onKeyUp;
    std::function<void(const MouseEvent&)> onMouseDown;
    std::function<void(const MouseEvent&)> onMouseDragged;
    std::function<void(const MouseEvent&)> onMouseUp;
    std::function<void(const MouseEvent&)> onMouseMoved;
    // After the view and a resize-fill scene took the new size (points).
    std::function<void(geometry::Size)> onSizeChanged;

private:
    std::unique_ptr<class Window> window_;
    std::shared_ptr<class SceneView> view_;
};

} // namespace platform::shell
