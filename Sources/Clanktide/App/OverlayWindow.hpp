#pragma once

#include "Platform/Shell/Window.hpp"

#include <functional>
#include <memory>

namespace clanktide {

class LauncherControl;

// One of the game's two windows: the arena and the controls. A frozen window (a checkpoint run)
// takes no input at all; an overlay keeps exactly the frame it was given, whatever the window
// manager does; the launcher panel sees key downs before any button does.
class OverlayWindow : public platform::shell::Window {
public:
    OverlayWindow(platform::geometry::Rect contentRect, std::uint32_t style);

    bool checkpointInputFrozen() const { return frozen_; }
    void setCheckpointInputFrozen(bool frozen);
    bool fillsVisibleFrame() const { return fills_; }
    void setFillsVisibleFrame(bool fills);

    std::weak_ptr<LauncherControl> compactControls;
    // Offered each event that passed the freeze, before the launcher panel; true takes it.
    std::function<bool(const platform::shell::Event&)> onMenuEvent;

    // Input kinds a frozen window drops; entering and leaving pass, so hover still shows.
    static bool isDroppedWhileFrozen(platform::shell::EventType type);
    // What the window does with an event before dispatch: true drops it.
    bool filterEvent(const platform::shell::Event& event);

private:
    bool frozen_ = false;
    bool fills_ = false;
};

} // namespace clanktide
