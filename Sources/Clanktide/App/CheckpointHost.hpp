#pragma once

#include "ClanktideCore/Screens/OverlayPhase.hpp"
#include "Platform/Shell/Screen.hpp"

#include <optional>
#include <string>

namespace platform::shell {
class Window;
}

namespace clanktide {

class ArenaSceneControl;
class ArenaView;
class GarageControl;
class MatchHUDControl;
class OverlayWindow;
struct LaunchOptions;

// The controller as the diagnostics tools see it: what they read of the windows, views, scene and
// phase, and the few things they ask it to do. The application controller implements it; tests
// put a fake in.
class CheckpointHost {
public:
    virtual ~CheckpointHost() = default;

    virtual const LaunchOptions& launchOptions() const = 0;
    virtual OverlayPhase currentPhase() const = 0;
    // The player's saved windowed choice.
    virtual bool savedWindowed() = 0;

    virtual OverlayWindow* window() const = 0;
    virtual OverlayWindow* controlsWindow() const = 0;
    virtual ArenaView* arenaView() const = 0;
    virtual ArenaSceneControl* scene() const = 0;
    virtual MatchHUDControl* matchHUD() const = 0;
    virtual GarageControl* garage() const = 0;

    virtual std::optional<platform::shell::Screen>
    currentScreen(const platform::shell::Window* preferred) const = 0;
    virtual void fitArena(const platform::shell::Screen& screen) = 0;
    virtual void showGarage(bool activate) = 0;

    // One line each, flushed at once.
    virtual void writeOutputLine(const std::string& line) = 0;
    virtual void writeErrorLine(const std::string& line) = 0;
    // Ends the run with the status, through the application (windows close first).
    virtual void terminateRun(int status) = 0;
};

} // namespace clanktide
