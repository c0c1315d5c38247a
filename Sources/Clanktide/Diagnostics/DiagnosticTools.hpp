#pragma once

#include "Clanktide/App/CheckpointTools.hpp"
#include "Clanktide/App/SceneSnapshot.hpp"
#include "Clanktide/Diagnostics/VisualCheckpoint.hpp"
#include "Platform/Shell/MainQueue.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clanktide {

class CheckpointHost;

// The game's diagnostics tools: checkpoint runs, the status file and its heartbeat, the native
// render export, the checkpoint backgrounds, the scene snapshot and the portrait crops. Talks to the
// controller only through its host interface; every wait is a main-queue timer kept here.
class DiagnosticTools : public CheckpointTools, public std::enable_shared_from_this<DiagnosticTools> {
public:
    // Waits go to the main queue unless a scheduler is given (tests run a clock of their own).
    explicit DiagnosticTools(std::weak_ptr<CheckpointHost> host, VisualCheckpoint::Scheduler scheduler = {});
    static std::shared_ptr<CheckpointTools> make(std::weak_ptr<CheckpointHost> host);

    std::pair<std::string, std::string> writeCrops() override;
    void prepareCheckpoint(const std::string& state, ArenaSceneControl* scene,
                           GarageControl* garage) override;
    platform::shell::Window* checkpointWindow() override;
    bool usesCurrentCheckpointScreen() const override;
    bool checkpointReady() const override;
    void reannounceCheckpoint() override;
    void monitorSessionStatus() override;
    void showGraphitePlate(ArenaSceneControl& scene) override;
    void trySnapshot() override;
    std::shared_ptr<platform::shell::View> makeBackground(CheckpointBackground kind) override;

    // Rebuilds the status from the live objects and replaces the file; nothing without a status
    // file. A failed write prints its line and changes nothing else.
    void writeCheckpointStatus(const std::string& state, bool ready, const std::optional<std::string>& error);

    const std::shared_ptr<VisualCheckpoint>& visualCheckpoint() const { return checkpoint_; }

    static constexpr double heartbeatInterval = 0.25;
    // Every checkpoint round starts from this seed, so the pickup on show and the floor saws are the
    // same in every run of a state.
    static constexpr std::uint64_t checkpointRoundSeed = 1;

private:
    void after(double seconds, std::function<void()> block);
    VisualCheckpoint::Seams seams();

    std::weak_ptr<CheckpointHost> host_;
    VisualCheckpoint::Scheduler scheduler_;
    std::shared_ptr<VisualCheckpoint> checkpoint_;
    std::unique_ptr<SceneSnapshot> snapshot_;
    std::vector<platform::shell::Timer> timers_;
};

} // namespace clanktide
