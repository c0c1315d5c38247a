#pragma once

#include "Platform/Shell/SceneView.hpp"

#include <memory>

namespace clanktide {

class ArenaSceneControl;

// The view that presents the match. Keys go to the scene's router while gameplay input is on
// (a key it does not take goes on up, so menu shortcuts work); mouse events go to the scene
// whatever the input flag.
class ArenaView : public platform::shell::SceneView {
public:
    explicit ArenaView(platform::geometry::Rect frame);

    void setArena(std::shared_ptr<ArenaSceneControl> arena);
    ArenaSceneControl* arena() const { return arena_.get(); }

    bool acceptsFirstResponder() const override;
    void keyDown(const platform::shell::KeyEvent& event) override;
    void keyUp(const platform::shell::KeyEvent& event) override;
    void flagsChanged(const platform::shell::KeyEvent& event) override;
    void mouseDown(const platform::shell::MouseEvent& event) override;
    void mouseUp(const platform::shell::MouseEvent& event) override;
    void mouseDragged(const platform::shell::MouseEvent& event) override;
    void mouseMoved(const platform::shell::MouseEvent& event) override;
    void layout() override;
    void didMoveToWindow() override;
    const char* viewClassName() const override { return "ArenaView"; }

    // A scene this small is a view not laid out yet.
    static constexpr double minimumSceneSide = 2;

private:
    void forwardMouse(platform::shell::EventType type, const platform::shell::MouseEvent& event);
    std::shared_ptr<ArenaSceneControl> arena_;
};

} // namespace clanktide
