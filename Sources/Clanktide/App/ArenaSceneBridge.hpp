/*
 * Declares the adapter through which the controller and the arena view drive the match scene
 * without depending on its full type. make builds a scene and wraps it, while the constructor
 * wraps one that already exists. Calls go down through the overrides, and the scene's news comes
 * back through the callback slots.
 */
#pragma once

#include "Clanktide/App/Collaborators.hpp"

#include <memory>

namespace clanktide {

// A forward declaration is enough here, since the class holds only a pointer; code that uses
// arenaScene() needs the full header.
class ArenaScene;

// The controller's view of the real match scene.
class ArenaSceneBridge final : public ArenaSceneControl {
public:
    static std::shared_ptr<ArenaSceneBridge> make(platform::geometry::Size size, bool reducedMotion);
    explicit ArenaSceneBridge(std::shared_ptr<ArenaScene> scene);

    // Gives the concrete scene for calls the interface does not offer. The reference is good only
    // while something still owns the scene.
    ArenaScene& arenaScene() { return *scene_; }

    std::shared_ptr<platform::scene::Scene> node() override;
    bool isPaused() const override;
    // Stops the node's frames, which is separate from the match pause behind togglePause.
    void setPaused(bool paused) override;
    bool gameplayInputEnabled() const override;
    void setGameplayInputEnabled(bool enabled) override;
    void setClearFloor(bool clear) override;
    void setPerformanceMonitoring(bool monitoring) override;
    void setExternalHUD(bool external) override;
    void setSound(std::shared_ptr<ArenaSound> sound) override;
    void resize(platform::geometry::Size size) override;
    HUDSnapshot hudSnapshot() const override;
    bool resultPresentationPending() const override;
    std::string decidedResultTitle() const override;
    void startMatch(BotSelection selection, std::optional<BotSelection> circuitOpponent) override;
    void rematchSelected() override;
    void forcePause() override;
    void pauseForHost() override;
    void togglePause() override;
    void clearInputAndPause() override;
    void handleFocusLoss(bool preservingCheckpoint) override;
    void cancelPendingPresentation() override;
    void presentationDidShow() override;
    void presentationDidHide() override;
    void applyVerifiedFinish(std::optional<std::string> finishID) override;
    void showGraphitePlate() override;
    void setVorkaTactic(const std::string& tactic, double seconds) override;
    bool forwardKeyEvent(const platform::shell::KeyEvent& event, bool down) override;
    void flagsChanged(const platform::shell::KeyEvent& event) override;
    void mouseEvent(const platform::shell::Event& event) override;

private:
    // Shared because node() hands the same scene to the view that presents it. Set in the
    // constructor and not replaced afterwards.
    std::shared_ptr<ArenaScene> scene_;
};

} // namespace clanktide
