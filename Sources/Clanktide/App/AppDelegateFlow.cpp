/*
 * Moves the app between its launcher, garage, playing, paused and results phases, keeping the
 * scene, the arena window and the controls window in step with flow.phase. The match methods first
 * check for a checkpoint run and a scene, then set the phase and the scene's pause and input
 * state, and swap windows last. The phase has to be set before the swap, because sound, HUD
 * visibility and the compact controls are all worked out from it. circuit and resultTitle carry a
 * circuit run and the last result from one transition to the next.
 */
#include "Clanktide/App/AppDelegate.hpp"

#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/OverlayHostLayout.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"

#include <algorithm>
#include <cassert>

namespace clanktide {

using namespace platform::shell;
using platform::geometry::Size;

namespace {

// The index counts from zero, so index 0 reads "BOUT 1 / " followed by the bout count.
std::string boutLabel(const ArenaCircuit& circuit)
{
    return "BOUT " + std::to_string(circuit.index() + 1) + " / " + std::to_string(ArenaCircuit::boutCount);
}

// Depth first, a view before its subviews, hidden subtrees skipped.
Button* firstReturnButton(View& view)
{
    if (view.isHidden()) return nullptr;
    // A button that is disabled or has another key does not end the search; its own subviews are
    // still walked.
    if (auto* button = dynamic_cast<Button*>(&view))
        if (button->isEnabled() && button->keyEquivalent().key == "\r") return button;
    for (const auto& child : view.subviews())
        if (auto* found = firstReturnButton(*child)) return found;
    return nullptr;
}

// Passes when no shared Application exists, so the flow can also run without one.
void assertMainThread() { assert(!Application::shared() || Application::isMainThread()); }

} // namespace

void AppDelegate::beginMatch(BotSelection selection, bool circuitPlay)
{
    auto* arena = scene();
    if (isCheckpointRun() || !arena) return;
    auto screen = currentScreen(controlsWindow_.get());
    // The early returns come before the phase, circuit or rival change, so a refused start leaves
    // them as they were.
    if (!screen) return;
    fitArena(*screen);
    flow.show(OverlayPhase::playing);
    arena->setPaused(false);
    // Set before the label and the rival, which are both read from it. A plain match also drops
    // any circuit left from an earlier run.
    circuit = circuitPlay ? std::optional<ArenaCircuit>(ArenaCircuit(selection)) : std::nullopt;
    resultTitle.reset();
    if (matchHUD_) matchHUD_->setFightLabel(circuit ? boutLabel(*circuit) : "LOCAL MATCH");
    // The circuit's own rival wins over vorkaOpponent. Outside a circuit an empty vorkaOpponent
    // passes on as no chosen rival.
    std::optional<BotSelection> rival =
        circuit ? std::optional<BotSelection>(circuit->bout().rival) : vorkaOpponent;
    arena->startMatch(selection, rival);
    // The chosen rival lasts for one start, even when a circuit overrode it.
    vorkaOpponent.reset();
    showPlayingArena();
}

// With cancellingResult the pause comes from a loss of focus and may end in the results phase;
// otherwise it is a plain host pause. activate decides whether the controls window also takes the
// keyboard and brings the app forward.
void AppDelegate::pauseMatch(bool activate, bool cancellingResult)
{
    auto* arena = scene();
    if (isCheckpointRun() || !arena) return;
    assertMainThread();
    // The paused phase is let through because handleFocusLoss calls here again when a result is
    // still waiting to be presented.
    if (flow.phase != OverlayPhase::playing && flow.phase != OverlayPhase::paused) return;
    if (cancellingResult) {
        // A match that is already decided skips the paused panel and goes to results, with the
        // title taken from the scene.
        if (arena->hudSnapshot().matchOver) {
            arena->handleFocusLoss(false);
            resultTitle = arena->decidedResultTitle();
            flow.show(OverlayPhase::results);
        } else {
            flow.show(OverlayPhase::paused);
            arena->handleFocusLoss(false);
        }
    } else {
        flow.show(OverlayPhase::paused);
        arena->pauseForHost();
    }
    arena->setGameplayInputEnabled(false);
    hideArena();
    showCompact(activate);
}

void AppDelegate::resumeMatch()
{
    auto* arena = scene();
    if (isCheckpointRun() || flow.phase != OverlayPhase::paused || !arena) return;
    auto screen = currentScreen(controlsWindow_.get());
    if (!screen) return;
    fitArena(*screen);
    assertMainThread();
    // A finished match whose result was already presented stays paused.
    if (arena->hudSnapshot().matchOver && !arena->resultPresentationPending()) return;
    flow.show(OverlayPhase::playing);
    // Must come before showPlayingArena, which makes the arena view first responder: that view
    // accepts the role only while gameplay input is enabled.
    arena->setGameplayInputEnabled(true);
    arena->setPaused(false);
    // The match has its own pause besides the one cleared above. The call is a toggle, so it is
    // made only when the HUD reports a pause; otherwise it would pause a running match.
    if (arena->hudSnapshot().paused) arena->togglePause();
    showPlayingArena();
}

// Leads to one of three ends: a replay of the same match, the launcher after the circuit's last
// win, or the circuit's next start.
void AppDelegate::rematchCurrentMatch()
{
    auto* arena = scene();
    if (isCheckpointRun() || flow.phase != OverlayPhase::results || !arena) return;
    auto screen = currentScreen(controlsWindow_.get());
    if (!screen) return;
    fitArena(*screen);
    const HUDSnapshot snapshot = arena->hudSnapshot();
    // Outside a circuit, or without a recorded result, the scene replays its own selection and the
    // circuit is left alone.
    if (!circuit || !snapshot.matchResult) {
        assertMainThread();
        if (!snapshot.matchOver) return;
        flow.show(OverlayPhase::playing);
        arena->setGameplayInputEnabled(true);
        arena->setPaused(false);
        arena->rematchSelected();
        resultTitle.reset();
        showPlayingArena();
        return;
    }
    // A win with no bout left ends the run, and showLauncher clears the circuit. Any other result,
    // even in the last bout, goes on to advance.
    if (snapshot.matchResult->isWinner(HUDCombatantSlot::player) && !circuit->next()) {
        showLauncher(true);
        return;
    }
    // Runs before the label and startMatch, since both read the bout the circuit now stands on.
    circuit->advance(*snapshot.matchResult);
    resultTitle.reset();
    flow.show(OverlayPhase::playing);
    arena->setPaused(false);
    if (matchHUD_) matchHUD_->setFightLabel(boutLabel(*circuit));
    arena->startMatch(circuit->machine(), circuit->bout().rival);
    showPlayingArena();
}

void AppDelegate::showLauncher(bool activate)
{
    // Going back to the launcher abandons a circuit run; pausing or opening the garage keeps it.
    circuit.reset();
    flow.show(OverlayPhase::launcher);
    if (auto* arena = scene()) {
        arena->clearInputAndPause();
        arena->setGameplayInputEnabled(false);
    }
    hideArena();
    showCompact(activate);
}

// Turns the shared controls window into the garage: the compact controls are hidden, the garage
// view is shown and its rendering switched on. showCompact does the reverse.
void AppDelegate::showGarage(bool activate)
{
    if (!controlsWindow_) return;
    flow.show(OverlayPhase::garage);
    if (auto* arena = scene()) {
        arena->clearInputAndPause();
        arena->setGameplayInputEnabled(false);
    }
    hideArena();
    if (controls_ && controls_->view()) controls_->view()->setHidden(true);
    if (garage_) {
        garage_->showGarage();
        garage_->setArenaWindowMode(options.presentationMode);
        garage_->setRenderingEnabled(true);
        if (auto view = garage_->view()) view->setHidden(false);
    }
    auto& w = *controlsWindow_;
    // The garage window is clear and has no shadow, while showCompact makes it opaque with one.
    // Each method sets the whole look again, so a property changed in one needs its counterpart in
    // the other.
    w.setStyleMask(borderlessWindow);
    w.setOpaque(false);
    w.setBackgroundColor(platform::graphics::Color::clear());
    w.setAlphaValue(1);
    w.setHasShadow(false);
    w.setMovable(true);
    w.setMovableByWindowBackground(true);
    w.contentView()->setBackgroundColor(platform::graphics::Color::clear());
    w.setLevel(WindowLevel::normal);
    w.setTitle(garageTitle);

    auto screen = options.checkpointScreen ? options.checkpointScreen : currentScreen(controlsWindow_.get());
    if (screen) {
        // A checkpoint can fix the content size, which is then centred as given instead of being
        // fitted to the panel.
        if (!options.checkpointContentSize) {
            OverlayHostLayout::fitPanel(w, garage_ ? garage_->view().get() : nullptr, screen->visibleFrame);
        } else {
            w.setContentSize(*options.checkpointContentSize);
            w.center(screen->visibleFrame);
        }
    }
    // The native render path never orders the window in. Otherwise a call without activate leaves
    // the window order alone, except in a checkpoint run, where the window comes forward without
    // becoming key.
    if (!options.nativeRenderPath) {
        if (activate) {
            w.makeKeyAndOrderFront();
            activateApplication();
        } else if (isCheckpointRun()) {
            w.orderFront();
        }
    }
    // Comes after the garage view is unhidden, because a hidden view makes this call return at
    // once.
    focusGaragePrimary();
}

// Shows the compact panel for the launcher, paused and results phases; refreshCompactControls
// fills it according to the phase.
void AppDelegate::showCompact(bool activate)
{
    if (!controlsWindow_) return;
    if (garage_) {
        if (auto view = garage_->view()) view->setHidden(true);
        garage_->setRenderingEnabled(false);
    }
    if (controls_ && controls_->view()) controls_->view()->setHidden(false);
    auto& w = *controlsWindow_;
    w.setStyleMask(borderlessWindow);
    w.setMovable(true);
    w.setMovableByWindowBackground(true);
    w.setAlphaValue(1);
    const auto surface = controls_ ? controls_->surface() : platform::graphics::Color::rgb8(18, 20, 24);
    w.setOpaque(true);
    w.setBackgroundColor(surface);
    w.contentView()->setBackgroundColor(surface);
    w.setHasShadow(true);

    auto screen = currentScreen(controlsWindow_.get());
    Size size{960, 602};
    if (screen) {
        const Size visible = screen->visibleFrame.size;
        // Leaves 32 points of width and 60 of height free, capped at 960 by 602 and never below 1.
        // A visible area of 1280 by 640 gives 960 by 580.
        size = {std::max(std::min(visible.width - 32, 960.0), 1.0),
                std::max(std::min(visible.height - 60, 602.0), 1.0)};
    }
    w.setContentSize(size);
    w.setTitle(compactTitle);
    w.setLevel(WindowLevel::normal);
    refreshCompactControls();
    if (screen) w.center(screen->visibleFrame);
    if (!options.nativeRenderPath) {
        if (activate) {
            w.makeKeyAndOrderFront();
            activateApplication();
        } else {
            w.orderFront();
        }
    }
}

void AppDelegate::hideArena()
{
    // The scene lets go of the sound before it is silenced, so the scene no longer holds it while
    // hidden.
    if (auto* arena = scene()) arena->setSound(nullptr);
    if (services_.sound) services_.sound->silence();
    if (arenaView_) arenaView_->setPaused(true);
    if (window_) {
        window_->setIgnoresMouseEvents(true);
        window_->orderOut();
    }
    if (auto* arena = scene()) arena->presentationDidHide();
    syncHUDVisibility();
}

// Undoes hideArena and puts the controls window away. Callers set the playing phase first; in
// another phase the sound would be silenced and the HUD hidden.
void AppDelegate::showPlayingArena()
{
    syncArenaSound();
    if (garage_) {
        if (auto view = garage_->view()) view->setHidden(true);
        garage_->setRenderingEnabled(false);
    }
    if (controlsWindow_) controlsWindow_->orderOut();
    if (arenaView_) arenaView_->setPaused(false);
    if (auto* arena = scene()) arena->presentationDidShow();
    if (!window_) return;
    window_->setIgnoresMouseEvents(false);
    window_->setLevel(WindowLevel::normal);
    syncHUDVisibility();
    window_->makeKeyAndOrderFront();
    if (arenaView_) window_->makeFirstResponder(arenaView_.get());
    activateApplication();
}

void AppDelegate::applyWindowed(bool windowed)
{
    auto screen = currentScreen(controlsWindow_.get());
    if (!screen) return;
    // A running match is paused before the mode changes, which brings up the controls; the player
    // resumes from there.
    if (flow.phase == OverlayPhase::playing) pauseMatch(true, false);
    options.presentationMode = windowed ? ArenaWindowMode::windowed : ArenaWindowMode::overlay;
    updateFloorDiffusion();
    // Windowed mode turns the clear floor off in the scene only. The clearFloor setting is kept
    // and applies again in overlay mode.
    if (auto* arena = scene()) arena->setClearFloor(windowed ? false : clearFloor);
    if (garage_) garage_->setArenaWindowMode(options.presentationMode);
    fitArena(*screen);
}

void AppDelegate::refreshCompactControls()
{
    if (!controls_) return;
    std::optional<HUDSnapshot> snapshot;
    if (auto* arena = scene()) snapshot = arena->hudSnapshot();
    controls_->show(flow.phase, services_.preferences.selectedBot(), options.presentationMode, resultTitle,
                    snapshot, wantsCircuit, circuit, clearFloor);
}

void AppDelegate::syncHUDVisibility()
{
    if (!matchHUD_) return;
    auto view = matchHUD_->view();
    if (!view) return;
    // A checkpoint run goes by the checkpoint's name and ignores the phase.
    const bool visible =
        isCheckpointRun() ? options.checkpoint == "arena-gameplay" : flow.phase == OverlayPhase::playing;
    view->setHidden(!visible);
}

void AppDelegate::focusGaragePrimary()
{
    if (!garage_ || !controlsWindow_) return;
    auto view = garage_->view();
    if (!view || view->isHidden()) return;
    // May be null when no visible, enabled Return button exists; the null is then passed to both
    // calls below.
    Button* button = firstReturnButton(*view);
    controlsWindow_->setDefaultButton(button);
    controlsWindow_->makeFirstResponder(button);
}

void AppDelegate::handleFocusLoss(bool applicationLoss)
{
    auto* arena = scene();
    if (isCheckpointRun()) {
        if (arena) arena->handleFocusLoss(true);
        return;
    }
    if (!arena) return;
    // While playing, either kind of loss pauses. Once paused, only the whole app losing focus
    // counts, and only with a result pending, so the arena window losing key as it is hidden does
    // not pause again.
    if (flow.phase == OverlayPhase::playing ||
        (flow.phase == OverlayPhase::paused && arena->resultPresentationPending() && applicationLoss))
        pauseMatch(false, true);
}

void AppDelegate::applicationDidResignActive() { handleFocusLoss(true); }

void AppDelegate::windowDidResignKey(Window* resigned)
{
    // The controls window losing key does not pause the match.
    if (resigned && resigned == window_.get()) handleFocusLoss(false);
}

void AppDelegate::applicationWillTerminate()
{
    if (auto* arena = scene()) arena->cancelPendingPresentation();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    openControlsFromMenu();
    return true;
}

// Always refuses the close itself. Closing the arena window returns to the launcher; closing
// another window, or any window in a checkpoint run, goes through terminate.
bool AppDelegate::windowShouldClose(Window* closing)
{
    if (!isCheckpointRun() && closing && closing == window_.get()) {
        showLauncher(true);
        return false;
    }
    terminate(0);
    return false;
}

} // namespace clanktide
