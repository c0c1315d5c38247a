#pragma once

#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Match/FramePerformance.hpp"
#include "ClanktideCore/Match/Match.hpp"
#include "ClanktideCore/Match/MatchLifecycle.hpp"
#include "ClanktideCore/Match/MatchNodes.hpp"
#include "ClanktideCore/Match/MatchPrewarming.hpp"
#include "ClanktideCore/Match/MatchRandom.hpp"
#include "ClanktideCore/Match/MatchState.hpp"
#include "ClanktideCore/Match/StaticContactAudit.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/HUDSnapshot.hpp"
#include "Platform/Geometry/Point.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Shell/InputEvent.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace clanktide {

// The scene every match runs in. It owns both machines, the arena, the hazards, the effect layers
// and the in-scene HUD, and all per-match state; the systems that run a match are free functions
// on `Match`, which this class hands them. The host sets flags and callbacks and drives matches
// through the public operations. Main thread only; callbacks are called synchronously and may
// pause, reset or restart the match from inside a frame.
class ArenaScene : public platform::scene::Scene {
public:
    // `reducedMotion` is the platform's setting, read by the application.
    static std::shared_ptr<ArenaScene> make(platform::geometry::Size size, bool reducedMotion);
    ~ArenaScene() override;
    ArenaScene(const ArenaScene&) = delete;
    ArenaScene& operator=(const ArenaScene&) = delete;

    // Frame hooks.
    void update(double currentTime) override;
    void didEvaluateActions() override;
    void didSimulatePhysics() override;
    void didChangeSize(platform::geometry::Size oldSize) override;
    void didMove(platform::scene::FrameHost& host) override;

    // Host callbacks; each is called only when set.
    std::function<void(bool)> onEngaged;
    std::function<void()> onQuit;
    std::function<void(const HUDSnapshot&)> onHUD;
    std::function<void(const std::string&)> onResult;
    // Diagnostics of the coupled move: each impulse, and the machine after each step.
    std::function<void(const StaticContactAudit&)> staticContactObserver;
    std::function<void(const BotNode&)> acceptedStaticPoseObserver;
    // Lent by the host while a match plays with sound on.
    std::weak_ptr<ArenaSound> sound;

    // Host flags; every assignment runs its reaction, also with an unchanged value.
    bool gameplayInputEnabled() const { return gameplayInputEnabled_; }
    void setGameplayInputEnabled(bool enabled);
    bool externalHUD() const { return externalHUD_; }
    void setExternalHUD(bool external);
    bool clearFloor() const { return clearFloor_; }
    void setClearFloor(bool clear);
    bool reducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }
    bool performanceMonitoringEnabled() const { return performanceMonitoringEnabled_; }
    void setPerformanceMonitoringEnabled(bool enabled) { performanceMonitoringEnabled_ = enabled; }

    // Queries and conversions.
    platform::geometry::Size logicalWorldSize() const;
    platform::geometry::Point worldPoint(platform::geometry::Point fromScene) const;
    platform::geometry::Point scenePoint(platform::geometry::Point fromWorld) const;
    bool resultPresentationPending() const { return state_.match.lifecycle.resultPending(); }
    std::optional<std::string> decidedResultTitle() const { return state_.match.lifecycle.resultTitle; }
    std::uint64_t mechanicsRoundID() const { return state_.match.mechanicsRoundID; }
    const std::optional<FlameSnapshot>& playerFlame() const { return state_.combat.flames[0]; }
    const std::optional<FlameSnapshot>& opponentFlame() const { return state_.combat.flames[1]; }
    const std::vector<ComponentDamageEvent>& componentTransitions() const
    {
        return state_.combat.componentTransitions;
    }
    double maximumAcceptedSegment() const { return state_.match.maximumAcceptedSegment; }
    // What the status file reads.
    const MatchLifecycle& lifecycle() const { return state_.match.lifecycle; }
    const MatchPrewarming& prewarming() const { return prewarming_; }
    MatchPrewarming& prewarmingState() { return prewarming_; }
    const FramePerformance& performance() const { return state_.performance; }
    std::map<std::string, double> performanceSnapshot() const { return state_.performance.snapshot(); }
    HUDSnapshot hudSnapshot() const;

    // Starting, resetting, rematching.
    void startMatch(BotSelection selection, std::optional<BotSelection> circuitOpponent);
    void rematchSelected();
    void applyVerifiedFinish(std::optional<std::string> finishID);
    void adopt(BotKind kind, bool playerSide);
    void resetSim(bool countdown);

    // Pause, focus and host presentation control.
    void togglePause();
    void setPaused(bool paused);
    void pauseForHost();
    void forcePause();
    void handleFocusLoss(bool preservingCheckpoint);
    void clearInputAndPause();
    void cancelPendingPresentation();
    void clearCheckpointInput();
    // A checkpoint state's frozen picture; see CheckpointStaging.
    void prepareVisualCheckpoint(std::string_view state);
    void presentationDidHide();
    void presentationDidShow();

    // Input, forwarded by the host's view.
    void handleKeyDown(const platform::shell::KeyEvent& event);
    void handleKeyUp(const platform::shell::KeyEvent& event);
    void handleFlags(const platform::shell::KeyEvent& event);
    void handleMouse(const platform::shell::MouseEvent& event);
    void handleClick(const platform::shell::MouseEvent& event);
    void handleMouseUp(const platform::shell::MouseEvent& event);

    void setVorkaTactic(const std::string& tactic, double duration);

    // Seeds: a fixed round seed replays a match exactly; a fixed floor-saw seed wins over it.
    void setFixedSeed(std::optional<std::uint64_t> seed) { random_.setFixedSeed(seed); }
    void setFixedFloorSawSeed(std::optional<std::uint64_t> seed) { state_.hazards.fixedFloorSawSeed = seed; }
    // Process uptime for the frame statistics and the warm-up; a steady clock by default.
    void setUptimeClock(UptimeClock clock) { uptime_ = std::move(clock); }

    // Builds the world as the first presentation in a view does, without a view.
    void ensureWorld();
    // A graphite ground under everything, for a snapshot.
    void showGraphitePlate();
    // Slices a frame's dt and runs the slices.
    void step(double dt);

    // What the systems run on.
    Match& match() { return match_; }
    const Match& match() const { return match_; }
    double uptime() const { return uptime_(); }

private:
    ArenaScene(platform::geometry::Size size, bool reducedMotion);
    void configure();
    // The start gate of a presentation and a resize.
    void layoutIfLargeEnough();

    MatchState state_;
    MatchNodes nodes_;
    MatchRandom random_;
    MatchPrewarming prewarming_;
    Match match_;
    UptimeClock uptime_ = steadyUptime;

    bool gameplayInputEnabled_ = true;
    bool externalHUD_ = false;
    bool reducedMotion_ = false;
    bool clearFloor_ = false;
    bool performanceMonitoringEnabled_ = false;
};

} // namespace clanktide
