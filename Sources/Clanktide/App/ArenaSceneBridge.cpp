/*
 * Adapts ArenaScene to the ArenaSceneControl interface that the controller and ArenaView work
 * with. Commands and queries go straight to the scene, while the scene's callbacks come back
 * through slots on the bridge. A few methods do more than forward: they choose between two kinds
 * of pause, skip needless resizes, and sort key and mouse events.
 */
#include "Clanktide/App/ArenaSceneBridge.hpp"

#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/MatchInput.hpp"

namespace clanktide {

using namespace platform::shell;

std::shared_ptr<ArenaSceneBridge> ArenaSceneBridge::make(platform::geometry::Size size, bool reducedMotion)
{
    return std::make_shared<ArenaSceneBridge>(ArenaScene::make(size, reducedMotion));
}

// The scene must not be null: it is used here at once and later without a check.
ArenaSceneBridge::ArenaSceneBridge(std::shared_ptr<ArenaScene> scene) : scene_(std::move(scene))
{
    // The scene calls back into the bridge's slots, which the controller sets.
    scene_->onHUD = [this](const HUDSnapshot& snapshot) {
        // The slot is tested on each call, so the controller may set or replace it after
        // construction. The lambdas hold a bare this, so the bridge has to outlive the scene's
        // callbacks.
        if (onHUD) onHUD(snapshot);
    };
    scene_->onEngaged = [this](bool engaged) {
        if (onEngaged) onEngaged(engaged);
    };
    scene_->onQuit = [this] {
        if (onQuit) onQuit();
    };
    scene_->onResult = [this](const std::string& title) {
        if (onResult) onResult(title);
    };
}

std::shared_ptr<platform::scene::Scene> ArenaSceneBridge::node() { return scene_; }
// The node's own flag (no frames at all), not the match pause the scene's setPaused means.
bool ArenaSceneBridge::isPaused() const { return scene_->platform::scene::Node::isPaused(); }
// The qualified name reaches the node's version instead of the scene's own setPaused. The match
// pause is handled by togglePause, forcePause and pauseForHost.
void ArenaSceneBridge::setPaused(bool paused) { scene_->platform::scene::Node::setPaused(paused); }
bool ArenaSceneBridge::gameplayInputEnabled() const { return scene_->gameplayInputEnabled(); }
void ArenaSceneBridge::setGameplayInputEnabled(bool enabled) { scene_->setGameplayInputEnabled(enabled); }
void ArenaSceneBridge::setClearFloor(bool clear) { scene_->setClearFloor(clear); }
void ArenaSceneBridge::setPerformanceMonitoring(bool monitoring)
{
    scene_->setPerformanceMonitoringEnabled(monitoring);
}
void ArenaSceneBridge::setExternalHUD(bool external) { scene_->setExternalHUD(external); }
// A null sound detaches the scene from audio, as hideArena does.
void ArenaSceneBridge::setSound(std::shared_ptr<ArenaSound> sound) { scene_->sound = sound; }

void ArenaSceneBridge::resize(platform::geometry::Size size)
{
    // Layout can run again without a change of size, and the scene is then left untouched.
    if (scene_->size() != size) scene_->setSize(size);
}

HUDSnapshot ArenaSceneBridge::hudSnapshot() const { return scene_->hudSnapshot(); }
bool ArenaSceneBridge::resultPresentationPending() const { return scene_->resultPresentationPending(); }
// An undecided match gives an empty string, so callers cannot tell it from an empty title.
std::string ArenaSceneBridge::decidedResultTitle() const { return scene_->decidedResultTitle().value_or(""); }
void ArenaSceneBridge::startMatch(BotSelection selection, std::optional<BotSelection> circuitOpponent)
{
    scene_->startMatch(selection, circuitOpponent);
}
void ArenaSceneBridge::rematchSelected() { scene_->rematchSelected(); }
void ArenaSceneBridge::forcePause() { scene_->forcePause(); }
void ArenaSceneBridge::pauseForHost() { scene_->pauseForHost(); }
void ArenaSceneBridge::togglePause() { scene_->togglePause(); }
void ArenaSceneBridge::clearInputAndPause() { scene_->clearInputAndPause(); }
void ArenaSceneBridge::handleFocusLoss(bool preservingCheckpoint)
{
    scene_->handleFocusLoss(preservingCheckpoint);
}
void ArenaSceneBridge::cancelPendingPresentation() { scene_->cancelPendingPresentation(); }
void ArenaSceneBridge::presentationDidShow() { scene_->presentationDidShow(); }
void ArenaSceneBridge::presentationDidHide() { scene_->presentationDidHide(); }
void ArenaSceneBridge::applyVerifiedFinish(std::optional<std::string> finishID)
{
    scene_->applyVerifiedFinish(std::move(finishID));
}

void ArenaSceneBridge::setVorkaTactic(const std::string& tactic, double seconds)
{
    scene_->setVorkaTactic(tactic, seconds);
}

void ArenaSceneBridge::showGraphitePlate() { scene_->showGraphitePlate(); }

bool ArenaSceneBridge::forwardKeyEvent(const KeyEvent& event, bool down)
{
    // Ctrl chords are the menus' (Ctrl+L, Ctrl+Q): they go on up. Modifier keys themselves and
    // everything else are the scene's.
    const bool modifierKey = modifierBit(event.keyCode) != 0;
    // Pressing Ctrl alone still reaches the scene although its own flag may be set, while Ctrl+L
    // returns false and ArenaView passes it to the base view.
    if (!modifierKey && (event.modifierFlags & commandModifier)) return false;
    // The qualified name selects the free function; unqualified, it would find this member
    // instead.
    clanktide::forwardKeyEvent(*scene_, event, down);
    return true;
}

void ArenaSceneBridge::flagsChanged(const KeyEvent& event) { scene_->handleFlags(event); }

void ArenaSceneBridge::mouseEvent(const Event& event)
{
    switch (event.type) {
    case EventType::leftMouseDown:
        scene_->handleClick(event.mouse);
        break;
    case EventType::leftMouseUp:
        scene_->handleMouseUp(event.mouse);
        break;
    // Moves and left drags are treated alike, so aiming goes on while the button is held. Other
    // event types, such as the right button, are dropped.
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
        scene_->handleMouse(event.mouse);
        break;
    default:
        break;
    }
}

} // namespace clanktide
