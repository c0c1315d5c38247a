/*
 * Builds the arena window and the controls window, fills them with views, and routes what happens
 * in them back into the match flow. Launch takes two calls in order:
 * applicationWillFinishLaunching turns the arguments into `options`, and
 * applicationDidFinishLaunching reads those to create everything, back view first. Scene, HUD,
 * launcher panel and garage come from factories in Services, and one that is empty or returns null
 * leaves its part out. Window, scene and panel callbacks reach the controller through weak
 * pointers and act on the shared `flow`, `options` and `updatingPresentation`. Later screen
 * changes pass through fitOverlayToCurrentScreen to fitArena.
 */
#include "Clanktide/App/AppDelegate.hpp"

#include "Clanktide/App/AppMenus.hpp"
#include "Clanktide/App/ArenaSceneBridge.hpp"
#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/CheckpointTools.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/OverlayHostLayout.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/App/ReadyLine.hpp"
#include "Clanktide/App/StartupTrace.hpp"
#include "Clanktide/App/ViewBridges.hpp"
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Machines/MotionSettings.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/BackdropView.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/StatusItem.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace clanktide {

using namespace platform::shell;
using platform::geometry::Rect;
using platform::geometry::Size;

namespace {

// Flushes after each line, because stdio buffers whole blocks when the stream is a pipe or a file
// and a waiting reader would see the line late.
void writeLine(std::FILE* stream, const std::string& line)
{
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

constexpr std::uint32_t framedStyle = titledWindow | closableWindow | miniaturizableWindow | resizableWindow;
constexpr std::uint32_t fillBoth = viewWidthSizable | viewHeightSizable;

// Content rectangle of `size` centred on the visible frame.
Rect centred(Size size, Rect visible)
{
    // A size of 800 by 600 on a visible frame whose middle is (960, 540) gets its origin at (560,
    // 240).
    return {visible.midX() - size.width / 2, visible.midY() - size.height / 2, size.width, size.height};
}

// Works from the window's present outer frame, which includes any title bar, so it has to run
// after the last change of size.
void centreFrame(Window& window, Rect visible)
{
    Rect frame = window.frame();
    window.setFrame({visible.midX() - frame.size.width / 2, visible.midY() - frame.size.height / 2,
                     frame.size.width, frame.size.height},
                    false);
}

} // namespace

AppDelegate::Services AppDelegate::Services::standard()
{
    Services services;
    services.sound = std::make_shared<ArenaSound>();
    services.writeOutput = [](const std::string& line) { writeLine(stdout, line); };
    services.writeError = [](const std::string& line) { writeLine(stderr, line); };
    services.makeScene = [](Size size, bool reducedMotion) -> std::shared_ptr<ArenaSceneControl> {
        return ArenaSceneBridge::make(size, reducedMotion);
    };
    services.makeHUD = [](Rect frame) -> std::shared_ptr<MatchHUDControl> {
        return std::make_shared<MatchHUDBridge>(frame);
    };
    services.makeControls = [](Rect frame) -> std::shared_ptr<LauncherControl> {
        return std::make_shared<OverlayControlsBridge>(frame);
    };
    services.makeGarage = [](Rect frame, PlayerPreferences& preferences) -> std::shared_ptr<GarageControl> {
        return std::make_shared<GarageBridge>(frame, preferences);
    };
    services.terminate = [](int status) {
        if (auto* app = Application::shared()) app->terminate(status);
    };
    // Comes after writeError is assigned, since makeCoachLink reports a refused address through
    // it.
    services.coachLink = makeCoachLink(services.writeError);
    return services;
}

AppDelegate::AppDelegate(Services services) : services_(std::move(services))
{
    // Empty writers become functions that do nothing, so the rest of the class can call them
    // without a test; calling an empty std::function throws. The factories and `terminate` may
    // stay empty and are tested where they are used.
    if (!services_.writeOutput) services_.writeOutput = [](const std::string&) {};
    if (!services_.writeError) services_.writeError = [](const std::string&) {};
    // Sound is on unless a boolean false is stored; anything else counts as on.
    auto stored = services_.defaults.object("arenaSound");
    soundEnabled = !(stored && std::holds_alternative<bool>(*stored) && !std::get<bool>(*stored));
    clearFloor = services_.defaults.boolean("clearArenaFloor").value_or(false);
}

AppDelegate::~AppDelegate() = default;

// The scene is reached through the arena view, so the answer is null until that view exists and
// setArena has given it a scene. Null is a normal result that callers have to handle.
ArenaSceneControl* AppDelegate::scene() const { return arenaView_ ? arenaView_->arena() : nullptr; }

void AppDelegate::terminate(int status)
{
    // The first status recorded is kept: once a failure has stored 1, a later quit with 0 does not
    // overwrite it.
    if (!exitStatus_) exitStatus_ = status;
    if (services_.terminate) services_.terminate(status);
}

bool AppDelegate::applicationIsActive() const
{
    auto* app = Application::shared();
    // Without an application object this answers false, so pauses and results then show the panel
    // without asking for activation.
    return app && app->isActive();
}

void AppDelegate::activateApplication()
{
    if (auto* app = Application::shared()) app->activate();
}

std::optional<std::string>
AppDelegate::applicationWillFinishLaunching(const std::vector<std::string>& arguments,
                                            const std::vector<Screen>& screens)
{
    startup_trace::mark("display and application");
    // Done here and not in the constructor, because weak_from_this gives an empty pointer until a
    // shared_ptr owns the controller. Tools that were passed in take precedence over the factory.
    if (!services_.checkpointTools && services_.makeCheckpointTools)
        services_.checkpointTools = services_.makeCheckpointTools(weak_from_this());
    mainMenu_ = AppMenus::makeMainMenu(*this);
    // An application with the prohibited activation policy gets no menu bar, but mainMenu_ is kept
    // and mainMenu() still returns it.
    if (auto* app = Application::shared(); app && app->activationPolicy() != ActivationPolicy::prohibited)
        app->setMainMenu(mainMenu_);

    auto validation = LaunchOptions::validate(arguments, screens);
    startup_trace::mark("menu and validation");
    // Warnings are written before the failure is looked at, so a run that ends here still reports
    // them.
    for (const auto& warning : validation.warnings)
        services_.writeError(warning);
    if (validation.failure) {
        services_.writeError(*validation.failure);
        exitStatus_ = 1;
        return validation.failure;
    }
    // Relies on validate filling in `options` whenever it reports no failure. On the failure path
    // above, the member keeps its earlier value.
    options = *validation.options;
    return std::nullopt;
}

// Needs `options` from the previous launch step and a controller owned by a shared_ptr. False
// means the run is finished, not that it failed: a crop run that works also returns false, with
// exit status 0, so the caller has to read exitStatus.
bool AppDelegate::applicationDidFinishLaunching()
{
    // 1. Crop mode: two portraits, no window.
    if (options.cropMode) {
        if (!services_.checkpointTools) {
            services_.writeError("CLANKTIDE_FAIL --snapshot-crops is not available in this build");
            exitStatus_ = 1;
            return false;
        }
        // The success lines are written only after writeCrops has returned both names. If it
        // throws, the run writes a single failure line and ends with status 1.
        try {
            auto [kilnjaw, slagbar] = services_.checkpointTools->writeCrops();
            services_.writeOutput("CLANKTIDE_SNAPSHOT " + kilnjaw);
            services_.writeOutput("CLANKTIDE_SNAPSHOT " + slagbar);
            exitStatus_ = 0;
        } catch (const std::exception& error) {
            services_.writeError(std::string("CLANKTIDE_FAIL snapshot ") + error.what());
            exitStatus_ = 1;
        }
        return false;
    }

    // 2. Screen.
    std::optional<Screen> screen = options.checkpointScreen;
    // The screen is chosen in the order checkpoint screen, main screen, first listed screen. With
    // none of them there is nowhere to lay out a window and the run ends with status 1.
    if (!screen) screen = Screen::main();
    if (!screen) {
        auto all = Screen::screens();
        if (!all.empty()) screen = all.front();
    }
    if (!screen) {
        services_.writeError(std::string(launch_failure::noDisplay));
        exitStatus_ = 1;
        return false;
    }
    const Rect visible = screen->visibleFrame;
    const bool overlay = options.presentationMode == ArenaWindowMode::overlay;
    const bool checkpointRun = isCheckpointRun();

    // 3–4. The arena window.
    Size arenaSize = options.checkpointContentSize.value_or(
        arena_window_mode::contentSize(options.presentationMode, visible.size));
    window_ = std::make_shared<OverlayWindow>(centred(arenaSize, visible),
                                              overlay ? std::uint32_t(borderlessWindow) : framedStyle);
    window_->setTitle(windowTitle);
    window_->setOpaque(false);
    window_->setBackgroundColor(platform::graphics::Color::clear());
    window_->setHasShadow(false);
    window_->setLevel(WindowLevel::normal);
    // In overlay mode the window covers the visible frame, so moving it would uncover part of the
    // screen; only the framed window can be dragged.
    window_->setMovable(!overlay);
    window_->setMovableByWindowBackground(false);
    window_->setAcceptsMouseMovedEvents(true);
    window_->setCheckpointInputFrozen(checkpointRun);
    window_->setFillsVisibleFrame(overlay);
    // No match is in play yet, so the mouse passes through the arena window to whatever lies
    // behind it.
    window_->setIgnoresMouseEvents(true);
    // An explicit checkpoint size wins over the mode. Otherwise an overlay takes the whole visible
    // frame, and a framed window keeps the content size it was created with.
    if (options.checkpointContentSize)
        window_->setContentSize(*options.checkpointContentSize);
    else if (overlay)
        window_->setFrame(visible, false);
    // Runs after the sizes above are settled. An overlay that already equals the visible frame has
    // the same middle and stays where it is.
    centreFrame(*window_, visible);

    // The controller owns the windows and the windows store these callbacks, so capturing a
    // shared_ptr would form a cycle and neither would be freed.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The window pointer is captured raw because the callback is stored in that same window; a
    // shared_ptr here would make the window keep itself alive.
    window_->onShouldClose = [weak, w = window_.get()] {
        auto self = weak.lock();
        // With the controller gone nothing is left to decide otherwise, so the window may close.
        return self ? self->windowShouldClose(w) : true;
    };
    window_->onDidResignKey = [weak, w = window_.get()] {
        if (auto self = weak.lock()) self->windowDidResignKey(w);
    };
    window_->onDidChangeScreen = [weak, w = window_.get()] {
        if (auto self = weak.lock()) self->windowDidChangeScreen(w);
    };
    window_->onDidChangeBackingProperties = [weak, w = window_.get()] {
        if (auto self = weak.lock()) self->windowDidChangeBackingProperties(w);
    };

    startup_trace::mark("arena window");
    // 5. Screen changes refit on a later turn.
    if (auto* app = Application::shared()) {
        app->onScreenParametersChanged = [weak] {
            MainQueue::async([weak] {
                if (auto self = weak.lock()) self->fitOverlayToCurrentScreen();
            });
        };
        app->onDidResignActive = [weak] {
            if (auto self = weak.lock()) self->applicationDidResignActive();
        };
        app->onWillTerminate = [weak] {
            if (auto self = weak.lock()) self->applicationWillTerminate();
        };
    }

    // 6. The arena's views, back to front.
    auto content = window_->contentView();
    const Rect bounds = content->bounds();
    if (options.checkpointBackground != CheckpointBackground::clear && services_.checkpointTools) {
        if (auto background = services_.checkpointTools->makeBackground(options.checkpointBackground)) {
            background->setFrame(bounds);
            background->setAutoresizingMask(fillBoth);
            content->addSubview(background);
        }
    }
    auto diffuser = std::make_shared<BackdropView>(bounds);
    diffuser->setAutoresizingMask(fillBoth);
    content->addSubview(diffuser);
    // Only a weak reference is stored, so the view hierarchy decides how long the backdrop lives
    // and floorDiffuser() returns null once it is gone.
    floorDiffuser_ = diffuser;
    updateFloorDiffusion();

    arenaView_ = std::make_shared<ArenaView>(bounds);
    arenaView_->setAutoresizingMask(fillBoth);
    // Keeps the frame rate between 60 and 120: a 144 Hz screen gives 120, a 75 Hz screen keeps 75,
    // and a reported 30 becomes 60.
    arenaView_->setPreferredFramesPerSecond(std::clamp(screen->maximumFramesPerSecond, 60.0, 120.0));
    content->addSubview(arenaView_);

    if (services_.makeHUD) matchHUD_ = services_.makeHUD(bounds);
    if (matchHUD_) {
        if (auto view = matchHUD_->view()) {
            view->setAutoresizingMask(fillBoth);
            content->addSubview(view);
        }
        // The first argument asks pauseMatch to activate the application, the second says that no
        // result is being cancelled.
        matchHUD_->onPause = [weak] {
            if (auto self = weak.lock()) self->pauseMatch(true, false);
        };
    }

    startup_trace::mark("arena views and HUD");
    // 7. The scene.
    if (services_.makeScene) {
        // A choice made in the environment beats the system setting. This has to be settled before
        // makeScene, which receives the reduced motion value as an argument.
        if (!MotionSettings::decidedByEnvironment())
            if (auto* app = Application::shared())
                MotionSettings::adoptSystemPreference(app->prefersReducedMotion());
        if (auto arena = services_.makeScene(bounds.size, MotionSettings::reduceMotion())) {
            // The stored choice applies only to an overlay outside a checkpoint run. With
            // clearFloor true, a windowed start still passes false, and a checkpoint picture does
            // not depend on what the player last chose.
            arena->setClearFloor(!checkpointRun && clearFloor && overlay);
            arena->setPerformanceMonitoring(!checkpointRun && options.checkpointStatusFile.has_value());
            arena->setGameplayInputEnabled(false);
            arena->setExternalHUD(true);
            // Must come before wireScene, which finds the scene through the arena view and returns
            // without connecting anything when there is none.
            arenaView_->setArena(arena);
            wireScene();
            if (options.snapshotPath && services_.checkpointTools)
                services_.checkpointTools->showGraphitePlate(*arena);
        }
    }
    // Runs even when no scene was made, because the coach callbacks look the scene up each time
    // they are called.
    wireCoach();

    startup_trace::mark("scene");
    // 8. The controls window.
    Size compact = arena_window_mode::compactSize(visible.size);
    controlsWindow_ = std::make_shared<OverlayWindow>(centred(compact, visible), borderlessWindow);
    controlsWindow_->setTitle(compactTitle);
    controlsWindow_->setCheckpointInputFrozen(checkpointRun);
    controlsWindow_->setOpaque(false);
    controlsWindow_->setBackgroundColor(platform::graphics::Color::clear());
    controlsWindow_->setAlphaValue(1);
    controlsWindow_->setHasShadow(false);
    controlsWindow_->setMovable(true);
    // A borderless window has no title bar to hold, so its background serves as the handle for
    // dragging.
    controlsWindow_->setMovableByWindowBackground(true);
    centreFrame(*controlsWindow_, visible);
    controlsWindow_->onShouldClose = [weak, w = controlsWindow_.get()] {
        auto self = weak.lock();
        return self ? self->windowShouldClose(w) : true;
    };
    controlsWindow_->onDidChangeScreen = [weak, w = controlsWindow_.get()] {
        if (auto self = weak.lock()) self->windowDidChangeScreen(w);
    };
    controlsWindow_->onDidChangeBackingProperties = [weak, w = controlsWindow_.get()] {
        if (auto self = weak.lock()) self->windowDidChangeBackingProperties(w);
    };
    // A key press goes to one window, so the menu keys are installed on both to work whichever of
    // them has the keyboard.
    AppMenus::installMenuKeys(*this, *window_);
    AppMenus::installMenuKeys(*this, *controlsWindow_);

    startup_trace::mark("controls window");
    // 9. The launcher panel.
    const Rect panelBounds = controlsWindow_->contentView()->bounds();
    if (services_.makeControls) controls_ = services_.makeControls(panelBounds);
    if (controls_) {
        if (auto view = controls_->view()) {
            view->setFrame(panelBounds);
            view->setAutoresizingMask(fillBoth);
            controlsWindow_->contentView()->addSubview(view);
        }
        controlsWindow_->compactControls = controls_;
        // A null link, as for a placeholder or refused address, makes the panel show Vorka as
        // unavailable.
        controls_->setVorkaAvailable(services_.coachLink != nullptr);
        wireControls();
    }

    startup_trace::mark("launcher panel");
    // 10. The garage, over the panel.
    if (services_.makeGarage) garage_ = services_.makeGarage(panelBounds, services_.preferences);
    if (garage_) {
        if (auto view = garage_->view()) {
            view->setFrame(panelBounds);
            view->setAutoresizingMask(fillBoth);
            // The garage has the same bounds as the launcher panel and is added after it, so left
            // visible it would cover the launcher at startup.
            view->setHidden(true);
            controlsWindow_->contentView()->addSubview(view);
        }
        wireGarage();
    }
    if (auto* arena = scene()) {
        arena->onResult = [weak](const std::string& title) {
            auto self = weak.lock();
            if (!self || self->isCheckpointRun()) return;
            // The phase changes before the panel is shown, because the primary button picks its
            // action from it: in the results phase it starts a rematch.
            self->flow.show(OverlayPhase::results);
            self->resultTitle = title;
            if (auto* s = self->scene()) s->setGameplayInputEnabled(false);
            self->hideArena();
            // Activation is asked for only if the application is already active, so a match that
            // ends in the background does not take the focus from another program.
            self->showCompact(self->applicationIsActive());
        };
        // 11.
        arena->forcePause();
    }

    startup_trace::mark("garage");
    // 12–14.
    if (checkpointRun) {
        // Dereferencing options.checkpoint relies on isCheckpointRun being true only when it is
        // set. The tools can end the run through terminateRun, which stores exitStatus_ and so
        // triggers the early return below.
        if (services_.checkpointTools)
            services_.checkpointTools->prepareCheckpoint(*options.checkpoint, scene(), garage());
        // An unknown state ends the run here, before the ready line.
        if (exitStatus_) return false;
    } else {
        showLauncher(true);
    }
    syncHUDVisibility();
    if (checkpointRun) {
        // With the native render path no window is put on screen here. Otherwise the checkpoint
        // window is ordered to the front whether or not the application is active.
        if (!options.nativeRenderPath && services_.checkpointTools)
            if (auto* shown = services_.checkpointTools->checkpointWindow()) shown->orderFrontRegardless();
    } else {
        installStatusItem();
        // Queued for a later turn of the main queue, so monitoring begins once launch has finished
        // and the ready line is out. The tools are looked up again at that point because the
        // controller may be gone.
        if (options.checkpointStatusFile && services_.checkpointTools)
            MainQueue::async([weak] {
                if (auto self = weak.lock(); self && self->services_.checkpointTools)
                    self->services_.checkpointTools->monitorSessionStatus();
            });
    }

    startup_trace::mark("launcher shown, tray item");
    // 15. The ready line always describes the arena window.
    services_.writeOutput(ready_line::text(window_->number(), window_->frame(), window_->title()));

    startup_trace::mark("ready line");
    // 16.
    if (options.snapshotPath && services_.checkpointTools) {
        // The timer holds its own reference to the tools, so the first attempt, 0.35 seconds from
        // now, does not have to go through the controller.
        auto tools = services_.checkpointTools;
        snapshotTimer_ = MainQueue::after(0.35, [tools] { tools->trySnapshot(); });
    }
    return true;
}

void AppDelegate::wireScene()
{
    auto* arena = scene();
    if (!arena) return;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Snapshots go straight to the HUD without passing through the controller, so matchHUD_ has to
    // be created before this method runs.
    std::weak_ptr<MatchHUDControl> hud = matchHUD_;
    arena->onHUD = [hud](const HUDSnapshot& snapshot) {
        if (auto h = hud.lock()) h->update(snapshot);
    };
    arena->onEngaged = [weak](bool engaged) {
        auto self = weak.lock();
        if (!self || self->isCheckpointRun()) return;
        auto* s = self->scene();
        // Losing engagement pauses only a match in progress. If the match is over, or the phase is
        // already paused or results, a second pause would disturb that state, so only the HUD
        // visibility is updated.
        if (!engaged && s && !s->hudSnapshot().matchOver && self->flow.phase == OverlayPhase::playing)
            self->pauseMatch(self->applicationIsActive(), false);
        self->syncHUDVisibility();
    };
    arena->onQuit = [weak] {
        if (auto self = weak.lock()) self->terminate(0);
    };
}

// Expects controls_ to be set, as it is dereferenced without a test.
void AppDelegate::wireControls()
{
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto& c = *controls_;
    c.onVorka = [weak] {
        if (auto self = weak.lock()) self->connectVorka();
    };
    c.onPrimary = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // One button serves every phase, and the phase is read at the moment of the press: results
        // starts a rematch, paused resumes, and the rest begin a new match with the saved bot and
        // the current circuit choice.
        switch (self->flow.phase) {
        case OverlayPhase::results:
            self->rematchCurrentMatch();
            break;
        case OverlayPhase::paused:
            self->resumeMatch();
            break;
        default:
            self->beginMatch(self->services_.preferences.selectedBot(), self->wantsCircuit);
        }
    };
    c.onCircuit = [weak](bool on) {
        if (auto self = weak.lock()) {
            // The choice is held in memory only and read when the primary button starts the next
            // match.
            self->wantsCircuit = on;
            self->refreshCompactControls();
        }
    };
    c.onSecondary = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // From the launcher this button opens the garage; from paused or results it leads back to
        // the launcher.
        if (self->flow.phase == OverlayPhase::launcher)
            self->showGarage(true);
        else
            self->showLauncher(true);
    };
    c.onQuit = [weak] {
        if (auto self = weak.lock()) self->terminate(0);
    };
    c.onSelection = [weak](BotSelection selection) {
        if (auto self = weak.lock()) {
            self->services_.preferences.setSelectedBot(selection);
            self->refreshCompactControls();
        }
    };
    c.onMode = [weak](ArenaWindowMode mode, bool clear) {
        auto self = weak.lock();
        if (!self) return;
        // Both choices are stored before applyWindowed and the refresh run, so whatever those read
        // is already the new value.
        self->clearFloor = clear;
        self->services_.defaults.set("clearArenaFloor", clear);
        const bool windowed = mode == ArenaWindowMode::windowed;
        self->services_.preferences.setWindowed(windowed);
        self->applyWindowed(windowed);
        self->refreshCompactControls();
    };
}

// Serves both garage callbacks. The HUD is hidden and the scene is cut off from input and paused,
// so no match runs on behind the garage.
void AppDelegate::onGarageReady()
{
    if (auto* hud = matchHUD(); hud && hud->view()) hud->view()->setHidden(true);
    if (auto* arena = scene()) {
        arena->setGameplayInputEnabled(false);
        arena->forcePause();
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Focus moves on a later turn, after the garage callback that led here has returned.
    MainQueue::async([weak] {
        if (auto self = weak.lock()) self->focusGaragePrimary();
    });
}

void AppDelegate::wireGarage()
{
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto& g = *garage_;
    g.onReady = [weak](BotSelection) {
        if (auto self = weak.lock()) self->onGarageReady();
    };
    g.onGarage = [weak] {
        if (auto self = weak.lock()) self->onGarageReady();
    };
    g.onStart = [weak](BotSelection selection) {
        // A match started from the garage is a single one: it passes false whatever wantsCircuit
        // holds.
        if (auto self = weak.lock()) self->beginMatch(selection, false);
    };
    g.onResume = [weak] {
        if (auto self = weak.lock()) self->resumeMatch();
    };
    g.onRematch = [weak] {
        if (auto self = weak.lock()) self->rematchCurrentMatch();
    };
    g.onLauncher = [weak] {
        if (auto self = weak.lock()) self->showLauncher(true);
    };
    g.onQuit = [weak] {
        if (auto self = weak.lock()) self->terminate(0);
    };
    // Passes the finish on to the live scene; without a scene the change has no effect here.
    g.onFinishChanged = [weak](std::optional<std::string> finish) {
        if (auto self = weak.lock())
            if (auto* s = self->scene()) s->applyVerifiedFinish(std::move(finish));
    };
    g.onWindowedChanged = [weak](bool windowed) {
        // Applies the mode without storing it, unlike onMode in the launcher panel.
        if (auto self = weak.lock()) self->applyWindowed(windowed);
    };
}

// Has three outcomes. A checkpoint run that follows the current screen is announced again if
// ready, but not refitted here. Other checkpoint runs, windowed mode and calls made during a refit
// are ignored. An ordinary overlay is fitted to the screen it is on.
void AppDelegate::fitOverlayToCurrentScreen()
{
    auto* tools = services_.checkpointTools.get();
    if (tools && isCheckpointRun() && tools->usesCurrentCheckpointScreen()) {
        if (tools->checkpointReady()) {
            // The copy keeps the tools alive until the queued call has run.
            auto shared = services_.checkpointTools;
            MainQueue::async([shared] { shared->reannounceCheckpoint(); });
        }
        return;
    }
    if (isCheckpointRun() || options.presentationMode == ArenaWindowMode::windowed || updatingPresentation)
        return;
    if (auto screen = currentScreen(window_.get())) fitArena(*screen);
}

void AppDelegate::windowDidChangeScreen(Window* changed)
{
    // fitArena moves the window, which can raise this very event; without the test the refit could
    // call itself again.
    if (updatingPresentation) return;
    auto* tools = services_.checkpointTools.get();
    // The arena window counts in every run, the controls window only in a checkpoint run that
    // follows the current screen.
    if (changed == window_.get() || (changed == controlsWindow_.get() && isCheckpointRun() && tools &&
                                     tools->usesCurrentCheckpointScreen()))
        fitOverlayToCurrentScreen();
}

void AppDelegate::windowDidChangeBackingProperties(Window* changed)
{
    auto* tools = services_.checkpointTools.get();
    if (changed == window_.get() || (changed == controlsWindow_.get() && isCheckpointRun() && tools &&
                                     tools->usesCurrentCheckpointScreen())) {
        // A new backing scale makes the drawn content out of date even if the frame stays the
        // same. The redraw is requested during a refit too, when windowDidChangeScreen would
        // already have returned.
        if (arenaView_) arenaView_->setNeedsDisplay();
        fitOverlayToCurrentScreen();
    }
}

// Tries the preferred window's screen, then the arena window's, then the main one, and accepts a
// candidate only if its number is in the current list. If a window still names screen 3 while 1
// and 2 are connected and 1 is main, the result is 1. Empty only when no screen is connected.
std::optional<Screen> AppDelegate::currentScreen(const Window* preferred) const
{
    auto screens = Screen::screens();
    if (screens.empty()) return std::nullopt;
    std::vector<std::optional<Screen>> candidates;
    if (preferred) candidates.push_back(preferred->screen());
    if (window_) candidates.push_back(window_->screen());
    candidates.push_back(Screen::main());
    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        // Returns the entry from the fresh list and not the candidate, so the caller gets the
        // present frame.
        for (const auto& screen : screens)
            if (screen.number == candidate->number) return screen;
    }
    return screens.front();
}

void AppDelegate::fitArena(const Screen& screen)
{
    if (!window_ || updatingPresentation) return;
    // Marks the refit as under way while the window changes size or place, so the screen callbacks
    // it sets off do not start another one.
    updatingPresentation = true;
    OverlayHostLayout::fitArena(*window_, arenaView_.get(), matchHUD_.get(), options.presentationMode,
                                screen.visibleFrame);
    updatingPresentation = false;
}

} // namespace clanktide
