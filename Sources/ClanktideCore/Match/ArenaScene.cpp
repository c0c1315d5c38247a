/*
 * Builds the match's node tree once, in the constructor, and then mostly passes host calls and
 * frame hooks on to free functions that work on the shared match_. The first layout in a large
 * enough view starts the simulation; later ones only lay out again and pull the machines back in
 * when the world size has changed. Hazards and machines live in the world node, below the
 * projection nodes, so points must be converted between scene and world. The small Match accessors
 * at the end lead back to the scene for its size and its host callbacks.
 */
#include "ClanktideCore/Match/ArenaScene.hpp"

#include "ClanktideCore/Match/AcceptedMotion.hpp"
#include "ClanktideCore/Match/CheckpointStaging.hpp"
#include "ClanktideCore/Match/Flames.hpp"
#include "ClanktideCore/Match/FrameLoop.hpp"
#include "ClanktideCore/Match/HUDSnapshotBuilder.hpp"
#include "ClanktideCore/Match/MatchInput.hpp"
#include "ClanktideCore/Match/MatchPause.hpp"
#include "ClanktideCore/Match/MatchStart.hpp"
#include "ClanktideCore/Match/PresentationFeeds.hpp"
#include "ClanktideCore/Match/RivalAI.hpp"
#include "ClanktideCore/Match/SceneHUD.hpp"
#include "ClanktideCore/Match/SceneLayout.hpp"
#include "ClanktideCore/Match/SnapshotPlate.hpp"
#include "ClanktideCore/Model/Geometry/ArenaProjection.hpp"
#include "ClanktideCore/Model/Hazards/HazardLayout.hpp"
#include "ClanktideCore/Theme/Palette.hpp"

#include <cmath>

namespace clanktide {

using platform::geometry::Point;
using platform::geometry::Rect;
using platform::geometry::Size;
using namespace platform::scene;

namespace {

// Opacity of the floor material while the clear floor is on; otherwise the backdrop's own
// floorOpacity applies. Used both when building and when switching.
constexpr double clearFloorAlpha = 0.38;

// A view at or below these sizes neither lays out nor starts a match.
constexpr double smallestWidth = 280;
constexpr double smallestHeight = 220;

// Both limits are exclusive: 280 × 220 is refused and 281 × 221 accepted. NaN and infinite sizes
// are refused too, so they never reach the layout.
bool largeEnough(Size size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > smallestWidth &&
           size.height > smallestHeight;
}

} // namespace

// Uses new directly because the constructor is private and std::make_shared could not reach it.
std::shared_ptr<ArenaScene> ArenaScene::make(Size size, bool reducedMotion)
{
    return std::shared_ptr<ArenaScene>(new ArenaScene(size, reducedMotion));
}

// match_ is tied to this scene's own state, nodes and random source, so the header must keep
// declaring those members before it. Member initialisation follows declaration order, not the
// order written here.
ArenaScene::ArenaScene(Size size, bool reducedMotion)
    : Scene(size), match_{*this, state_, nodes_, random_}, reducedMotion_(reducedMotion)
{
    // The order is the slot order: player first, opponent second. The shadows below are indexed by
    // slot in the same way.
    nodes_.machines = {BotNode::make(BotKind::kilnjaw, 1.5, true),
                       BotNode::make(BotKind::slagbar, 1.5, false)};
    nodes_.shadows = {Node::make(), Node::make()};
    nodes_.projectionRoot = Node::make();
    nodes_.projectionRotation = Node::make();
    nodes_.world = Node::make();
    nodes_.arenaCamera = CameraNode::make();
    nodes_.scrim = SpriteNode::make(Palette::scrim(), Size{0, 0});
    nodes_.skill = SkillFile::make();
    nodes_.impactEffects = ImpactEffects::make();
    nodes_.flamePresentation = FlamePresentation::make();
    // One node per hammer in the layout. updateHammer takes its count from this list and spaces
    // the cycles by it, so adding a hammer also changes the timing of the others.
    for (std::size_t i = 0; i < HazardLayout::hammers().size(); ++i)
        nodes_.hammers.push_back(CornerHammer::make());
    for (Point at : {Point{310, 620}, Point{810, 620}}) {
        auto screw = RailScrew::make();
        screw->setPosition(at);
        nodes_.screws.push_back(screw);
    }
    for (Rect row : {Rect{360, 84, 96, 14}, Rect{664, 84, 96, 14}})
        nodes_.spikeCombs.push_back(SpikeComb::make(row));
    nodes_.saw = WallSaw::make();
    for (std::size_t i = 0; i < floorSawCount; ++i)
        nodes_.floorSawNodes.push_back(FloorSawPresentation::make());

    setAnchorPoint({0, 0});
    setBackgroundColor(platform::graphics::Color::clear());
    setScaleMode(SceneScaleMode::resizeFill);
    // Must come after the nodes above exist, since it names them, sets them up and hangs them in
    // the tree.
    configure();
}

ArenaScene::~ArenaScene() = default;

void ArenaScene::configure()
{
    // No constant pull, so velocities change only through what the match and its contacts do.
    physicsWorld().gravity = {0, 0};

    nodes_.world->setName("logical-arena-world");
    nodes_.projectionRoot->setName("arena-projection");
    addChild(nodes_.projectionRoot);
    // The chain is scene, projection root, rotation, world. A transform on either projection node
    // moves the whole arena, while the camera, a direct child of the scene, stays outside it.
    nodes_.projectionRoot->addChild(nodes_.projectionRotation);
    nodes_.projectionRotation->addChild(nodes_.world);

    nodes_.backdrop = ArenaBackdrop::make();
    nodes_.backdrop->setClearFloor(clearFloor_);
    if (auto floor = nodes_.backdrop->childNode("arena-floor-material"))
        floor->setAlpha(clearFloor_ ? clearFloorAlpha : ArenaBackdrop::floorOpacity);
    nodes_.world->addChild(nodes_.backdrop);
    nodes_.backdrop->layout(logicalWorldSize());

    nodes_.scrim->setAnchorPoint({0, 0});
    nodes_.scrim->setAlpha(0);
    nodes_.scrim->setZPosition(0);
    nodes_.world->addChild(nodes_.scrim);

    // Shadows sit at z 3 and floor saws at z 4, so a raised blade is drawn over a shadow.
    for (CombatantSlot slot : bothSlots) {
        resizeShadow(match_, slot);
        nodes_.shadows[slotIndex(slot)]->setZPosition(3);
        nodes_.world->addChild(nodes_.shadows[slotIndex(slot)]);
    }
    nodes_.world->addChild(nodes_.skill);
    nodes_.world->addChild(nodes_.impactEffects);
    nodes_.world->addChild(nodes_.flamePresentation);
    addChild(nodes_.arenaCamera);
    // Being in the tree is not enough: the scene must also be told which camera to look through.
    setCamera(nodes_.arenaCamera);

    nodes_.world->addChild(nodes_.saw);
    for (auto& saw : nodes_.floorSawNodes) {
        saw->setZPosition(4);
        nodes_.world->addChild(saw);
    }
    for (auto& machine : nodes_.machines)
        nodes_.world->addChild(machine);
    for (auto& hammer : nodes_.hammers)
        nodes_.world->addChild(hammer);
    for (auto& screw : nodes_.screws)
        nodes_.world->addChild(screw);
    for (auto& comb : nodes_.spikeCombs)
        nodes_.world->addChild(comb);

    buildHUD(match_);
}

// Shown and resized --------------------------------------------------------------------------

void ArenaScene::didMove(FrameHost&) { layoutIfLargeEnough(); }

void ArenaScene::didChangeSize(Size) { layoutIfLargeEnough(); }

// Shared by the first showing, resizes and ensureWorld, so it must stand being called repeatedly.
void ArenaScene::layoutIfLargeEnough()
{
    // Leaves started false, so a view that opens too small gets its first round on the first
    // resize that is large enough.
    if (!largeEnough(size())) return;
    // Read before layoutAll, which updates the stored size; read afterwards, the comparison below
    // could never see a change.
    Size previous = state_.layout.laidOutWorldSize;
    layoutAll(match_);
    if (!state_.match.started) {
        // Set before the reset, so a layout reached from inside it cannot start a second round.
        // This first round has no countdown.
        state_.match.started = true;
        resetSim(false);
    } else if (state_.layout.laidOutWorldSize != previous) {
        // A running match keeps its state through a resize, but a smaller world could leave a
        // machine outside its bounds.
        clampBots(match_);
    }
}

void ArenaScene::ensureWorld() { layoutIfLargeEnough(); }

// The clanktide:: qualifier here and in the forwarders below is needed: inside the class the
// member of the same name hides the free function.
void ArenaScene::showGraphitePlate() { clanktide::showGraphitePlate(match_); }

// Host flags ---------------------------------------------------------------------------------

void ArenaScene::setGameplayInputEnabled(bool enabled)
{
    gameplayInputEnabled_ = enabled;
    // Turning input on restores nothing: keys and buttons dropped while it was off stay dropped
    // until new events arrive.
    if (enabled) return;
    MatchState::Input& input = state_.input;
    input.keys.clear();
    input.mouseHeld = false;
    input.specialPressed = false;
    input.pendingStrike = false;
    input.aimArmed = false;
    // Stops both machines, not only the player's, and the flames are stopped as well, so no attack
    // stays on without input to end it.
    for (auto& machine : nodes_.machines)
        machine->attacking = false;
    stopFlames(match_);
}

void ArenaScene::setExternalHUD(bool external)
{
    // Stored first, so code that reads externalHUD() during the call below already sees the new
    // value.
    externalHUD_ = external;
    applyExternalHUD(match_, external);
}

void ArenaScene::setClearFloor(bool clear)
{
    // The flag is kept even when the world holds no backdrop and the method returns early.
    clearFloor_ = clear;
    auto backdrop =
        std::dynamic_pointer_cast<ArenaBackdrop>(nodes_.world->childNode(ArenaBackdrop::nodeName));
    if (!backdrop) return;
    backdrop->setClearFloor(clear);
    if (auto floor = backdrop->childNode("arena-floor-material"))
        floor->setAlpha(clear ? clearFloorAlpha : ArenaBackdrop::floorOpacity);
}

// Queries --------------------------------------------------------------------------------------

Size ArenaScene::logicalWorldSize() const { return ArenaProjection::worldSize(size()); }

// The inverse of scenePoint. convertPoint takes the node the point comes from and returns it in
// the frame of the node it is called on.
Point ArenaScene::worldPoint(Point fromScene) const { return nodes_.world->convertPoint(fromScene, *this); }

Point ArenaScene::scenePoint(Point fromWorld) const { return convertPoint(fromWorld, *nodes_.world); }

HUDSnapshot ArenaScene::hudSnapshot() const { return clanktide::hudSnapshot(match_); }

// Input and tactics ------------------------------------------------------------------------------

void ArenaScene::handleKeyDown(const platform::shell::KeyEvent& event)
{
    clanktide::handleKeyDown(match_, event);
}
void ArenaScene::handleKeyUp(const platform::shell::KeyEvent& event)
{
    clanktide::handleKeyUp(match_, event);
}
void ArenaScene::handleFlags(const platform::shell::KeyEvent& event)
{
    clanktide::handleFlags(match_, event);
}
void ArenaScene::handleMouse(const platform::shell::MouseEvent& event)
{
    clanktide::handleMouse(match_, event);
}
void ArenaScene::handleClick(const platform::shell::MouseEvent& event)
{
    clanktide::handleClick(match_, event);
}
void ArenaScene::handleMouseUp(const platform::shell::MouseEvent& event)
{
    clanktide::handleMouseUp(match_, event);
}

void ArenaScene::setVorkaTactic(const std::string& tactic, double duration)
{
    clanktide::setVorkaTactic(match_, tactic, duration);
}

// The frame ------------------------------------------------------------------------------------

void ArenaScene::update(double currentTime) { frameUpdate(match_, currentTime); }

void ArenaScene::step(double dt) { clanktide::step(match_, dt); }

// Runs between the actions and the physics simulation. The velocities parked here are given back
// in didSimulatePhysics, so the two hooks must stay a pair.
void ArenaScene::didEvaluateActions() { parkVelocities(match_); }

void ArenaScene::didSimulatePhysics() { restoreVelocities(match_); }

// Start, reset, pause -------------------------------------------------------------------------

void ArenaScene::startMatch(BotSelection selection, std::optional<BotSelection> circuitOpponent)
{
    clanktide::startMatch(match_, selection, circuitOpponent);
}
void ArenaScene::rematchSelected() { clanktide::rematchSelected(match_); }
void ArenaScene::applyVerifiedFinish(std::optional<std::string> finishID)
{
    clanktide::applyVerifiedFinish(match_, std::move(finishID));
}
void ArenaScene::adopt(BotKind kind, bool playerSide)
{
    // The host knows only a player side and another side; the slot type begins here.
    clanktide::adopt(match_, kind, playerSide ? CombatantSlot::player : CombatantSlot::opponent);
}
void ArenaScene::resetSim(bool countdown) { clanktide::resetSim(match_, countdown); }

void ArenaScene::togglePause() { clanktide::togglePause(match_); }
void ArenaScene::setPaused(bool paused) { clanktide::setPaused(match_, paused); }
void ArenaScene::pauseForHost() { clanktide::pauseForHost(match_); }
void ArenaScene::forcePause() { clanktide::forcePause(match_); }
void ArenaScene::handleFocusLoss(bool preservingCheckpoint)
{
    clanktide::handleFocusLoss(match_, preservingCheckpoint);
}
void ArenaScene::clearInputAndPause() { clanktide::clearInputAndPause(match_); }
void ArenaScene::cancelPendingPresentation() { cancelPresentation(match_); }
void ArenaScene::clearCheckpointInput() { clanktide::clearCheckpointInput(match_); }
void ArenaScene::prepareVisualCheckpoint(std::string_view state)
{
    clanktide::prepareVisualCheckpoint(match_, state);
}
void ArenaScene::presentationDidHide() { clanktide::presentationDidHide(match_); }
void ArenaScene::presentationDidShow() { clanktide::presentationDidShow(match_); }

// Match ------------------------------------------------------------------------------------------

Size Match::worldSize() const { return scene.logicalWorldSize(); }

Rect Match::field() const
{
    // Insets the world by 16 on each side, with a floor of 40 per dimension. A world 1120 wide
    // gives 1088; one 60 wide would give 28 and is raised to 40, so the rectangle never has a
    // negative size.
    Size w = worldSize();
    return {16, 16, std::max(w.width - 32, 40.0), std::max(w.height - 32, 40.0)};
}

void Match::engaged(bool value) const
{
    // The callback runs synchronously and may pause or restart the match, so callers should not
    // count on unchanged state afterwards.
    if (scene.onEngaged) scene.onEngaged(value);
}

void Match::publishHUD() const
{
    // The snapshot is built only when someone listens, which saves the work in a scene without a
    // host HUD.
    if (scene.onHUD) scene.onHUD(hud());
}

HUDSnapshot Match::hud() const { return hudSnapshot(*this); }

} // namespace clanktide
