#pragma once

#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "ClanktideCore/Screens/OverlayPhase.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Scene/Forward.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::shell {
class View;
}

namespace clanktide {

class ArenaSound;

// What the controller asks of the match scene: its host operations, its flags and its
// callbacks. The scene node itself is what the arena view presents.
class ArenaSceneControl {
public:
    virtual ~ArenaSceneControl() = default;
    virtual std::shared_ptr<platform::scene::Scene> node() = 0;

    // The node's own paused flag (no frames), not the match pause.
    virtual bool isPaused() const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool gameplayInputEnabled() const = 0;
    virtual void setGameplayInputEnabled(bool enabled) = 0;
    virtual void setClearFloor(bool clear) = 0;
    virtual void setPerformanceMonitoring(bool monitoring) = 0;
    virtual void setExternalHUD(bool external) = 0;
    virtual void setSound(std::shared_ptr<ArenaSound> sound) = 0;
    virtual void resize(platform::geometry::Size size) = 0;

    virtual HUDSnapshot hudSnapshot() const = 0;
    virtual bool resultPresentationPending() const = 0;
    virtual std::string decidedResultTitle() const = 0;

    virtual void startMatch(BotSelection selection, std::optional<BotSelection> circuitOpponent) = 0;
    virtual void rematchSelected() = 0;
    virtual void forcePause() = 0;
    virtual void pauseForHost() = 0;
    virtual void togglePause() = 0;
    virtual void clearInputAndPause() = 0;
    virtual void handleFocusLoss(bool preservingCheckpoint) = 0;
    virtual void cancelPendingPresentation() = 0;
    virtual void presentationDidShow() = 0;
    virtual void presentationDidHide() = 0;
    virtual void applyVerifiedFinish(std::optional<std::string> finishID) = 0;
    virtual void showGraphitePlate() = 0;
    // The coach link's rival tactic; the scene keeps only the tactics it knows.
    virtual void setVorkaTactic(const std::string& tactic, double seconds) = 0;

    // Keys the scene takes; false passes the key on.
    virtual bool forwardKeyEvent(const platform::shell::KeyEvent& event, bool down) = 0;
    virtual void flagsChanged(const platform::shell::KeyEvent& event) = 0;
    virtual void mouseEvent(const platform::shell::Event& event) = 0;

    std::function<void(const HUDSnapshot&)> onHUD;
    std::function<void(bool)> onEngaged;
    std::function<void()> onQuit;
    std::function<void(const std::string&)> onResult;
};

// The match HUD over the arena.
class MatchHUDControl {
public:
    virtual ~MatchHUDControl() = default;
    virtual std::shared_ptr<platform::shell::View> view() = 0;
    virtual void update(const HUDSnapshot& snapshot) = 0;
    virtual void setFightLabel(const std::string& label) = 0;
    virtual void layout() = 0;
    std::function<void()> onPause;
};

// The launcher panel of the controls window.
class LauncherControl {
public:
    virtual ~LauncherControl() = default;
    virtual std::shared_ptr<platform::shell::View> view() = 0;
    // The colour the compact window is filled with.
    virtual platform::graphics::Color surface() const = 0;
    virtual void show(OverlayPhase phase, BotSelection selection, ArenaWindowMode mode,
                      const std::optional<std::string>& result, const std::optional<HUDSnapshot>& snapshot,
                      bool wantsCircuit, const std::optional<ArenaCircuit>& circuit, bool clearFloor) = 0;
    virtual void setVorkaAvailable(bool available) = 0;
    // Arrow keys and the like before any button sees them; true when taken.
    virtual bool navigate(const platform::shell::KeyEvent& event) = 0;

    std::function<void()> onVorka, onPrimary, onSecondary, onQuit;
    std::function<void(bool)> onCircuit;
    std::function<void(BotSelection)> onSelection;
    std::function<void(ArenaWindowMode, bool)> onMode;
};

// The garage, laid over the launcher panel.
class GarageControl {
public:
    virtual ~GarageControl() = default;
    virtual std::shared_ptr<platform::shell::View> view() = 0;
    virtual void showGarage() = 0;
    virtual void setArenaWindowMode(ArenaWindowMode mode) = 0;
    virtual void setRenderingEnabled(bool enabled) = 0;
    // The panel's ideal size for the fit.
    virtual platform::geometry::Size preferredSize(platform::geometry::Size available) const = 0;
    // Whether the garage's own first screen is up (not ready, paused, results, store or close-up).
    virtual bool showsGarageScreen() const { return true; }

    std::function<void(BotSelection)> onReady, onStart;
    std::function<void()> onGarage, onResume, onRematch, onLauncher, onQuit;
    std::function<void(std::optional<std::string>)> onFinishChanged;
    std::function<void(bool)> onWindowedChanged;
};

} // namespace clanktide
