#pragma once

#include "Platform/Shell/View.hpp"

#include "Clanktide/App/CheckpointBackground.hpp"

#include <memory>
#include <string>
#include <utility>

namespace platform::shell {
class Window;
}

namespace clanktide {

class ArenaSceneControl;
class GarageControl;

// What the application asks of the diagnostics tools during a checkpoint run, a crop run or a
// snapshot run.
class CheckpointTools {
public:
    virtual ~CheckpointTools() = default;
    // Writes the two portrait crops; their paths, or throws with a description.
    virtual std::pair<std::string, std::string> writeCrops() = 0;
    virtual void prepareCheckpoint(const std::string& state, ArenaSceneControl* scene,
                                   GarageControl* garage) = 0;
    // The window the checkpoint describes (the arena or the controls window).
    virtual platform::shell::Window* checkpointWindow() = 0;
    virtual bool usesCurrentCheckpointScreen() const = 0;
    virtual bool checkpointReady() const = 0;
    virtual void reannounceCheckpoint() = 0;
    virtual void monitorSessionStatus() = 0;
    virtual void showGraphitePlate(ArenaSceneControl& scene) = 0;
    virtual void trySnapshot() = 0;
    virtual std::shared_ptr<platform::shell::View> makeBackground(CheckpointBackground kind) = 0;
};

} // namespace clanktide
