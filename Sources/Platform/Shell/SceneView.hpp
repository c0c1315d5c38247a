#pragma once

#include "Platform/Scene/Forward.hpp"
#include "Platform/Shell/View.hpp"

#include <functional>
#include <memory>

namespace platform::scene {
class FrameHost;
}

namespace platform::shell {

// A view that presents a scene: each window frame in which it is due steps the scene (update,
// actions, physics hooks) and draws it into the view's rectangle of the window. Mouse events are
// forwarded to the callbacks with scene locations; keys go to the key callbacks.
class SceneView : public View {
public:
    explicit SceneView(geometry::Rect frame = {});
    ~SceneView() override;

    void presentScene(std::shared_ptr<scene::Scene> scene);
    std::shared_ptr<scene::Scene> scene() const;
    scene::FrameHost& frameHost();

    // A paused view steps nothing; `setNeedsDisplay()` asks it for one draw.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // Frames per second it steps at (0: the window's rate, which follows the display).
    double preferredFramesPerSecond() const { return preferredFps_; }
    void setPreferredFramesPerSecond(double fps);
    // Whether the scene's background may be transparent (blended over what lies behind).
    bool allowsTransparency() const { return transparent_; }
    void setAllowsTransparency(bool allows);

    // The scene point under a point of this view.
    geometry::Point convertPointToScene(geometry::Point pointInView) const;
    // A node rendered into a texture through the frame host (null without a window's GPU).
    std::shared_ptr<scene::Texture> textureFromNode(const scene::Node& node);

    // Whether a frame at `now` (seconds) is due; stepping marks it done.
    bool isDue(double now) const;
    // Steps the scene at `now`, if due and not paused.
    bool stepIfDue(double now);
    bool needsSceneDraw() const { return drawRequested_; }
    void sceneDrawn() { drawRequested_ = false; }

    // The view's type name as diagnostics report it.
    virtual const char* viewClassName() const { return "SceneView"; }

    bool acceptsFirstResponder() const override { return acceptsKeys_; }
    void setAcceptsFirstResponder(bool accepts) { acceptsKeys_ = accepts; }
    bool drawsContent() const override { return false; }
    void layout() override;
    void mouseDown(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseMoved(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    void flagsChanged(const KeyEvent& event) override;
    AccessibilityInfo accessibility() const override;
    void didMoveToWindow() override;

    // Each forwarded event; unset ones pass up the responder chain.
    std::function<void(const MouseEvent&)> onMouseDown, onMouseUp, onMouseDragged, onMouseMoved;
    std::function<void(const KeyEvent&)> onKeyDown, onKeyUp, onFlagsChanged;

protected:
    void displayMarked() override { drawRequested_ = true; }

private:
    MouseEvent withSceneLocation(const MouseEvent& event) const;

    std::unique_ptr<scene::FrameHost> host_;
    bool paused_ = false;
    double preferredFps_ = 0;
    bool transparent_ = false;
    bool acceptsKeys_ = false;
    bool drawRequested_ = true;
    double lastStep_ = -1;
};

} // namespace platform::shell
