#pragma once

#include "Clanktide/App/CheckpointHost.hpp"
#include "Clanktide/App/LaunchOptions.hpp"
#include "ClanktideCore/Model/Catalog/BotSelection.hpp"
#include "ClanktideCore/Model/Match/ArenaCircuit.hpp"
#include "ClanktideCore/Model/Player/PlayerPreferences.hpp"
#include "ClanktideCore/Screens/OverlayFlow.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Storage/UserDefaults.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {
class BackdropView;
class Menu;
class MenuItem;
class StatusItem;
class Window;
} // namespace platform::shell

namespace clanktide {

class ArenaSceneControl;
class ArenaSound;
class ArenaView;
class CheckpointTools;
class CoachLink;
class GarageControl;
class LauncherControl;
class MatchHUDControl;
class OverlayWindow;

// The application controller: owns both windows, the arena view and its scene, the HUD, the
// launcher panel, the garage, the preferences, the coach link and the match sound, and wires
// them together. Main thread only.
class AppDelegate : public CheckpointHost, public std::enable_shared_from_this<AppDelegate> {
public:
    // Everything the controller talks to, with the running game's defaults; tests put fakes in.
    struct Services {
        platform::storage::UserDefaults defaults = platform::storage::UserDefaults::standard();
        PlayerPreferences preferences;
        // Made on first use by `standard()`: opening the audio device waits until a match sounds.
        std::shared_ptr<ArenaSound> sound;
        std::function<void(const std::string&)> writeOutput; // one line, flushed
        std::function<void(const std::string&)> writeError;  // one line, flushed
        std::shared_ptr<CheckpointTools> checkpointTools;
        // Makes the tools when none were given, once the controller exists.
        std::function<std::shared_ptr<CheckpointTools>(std::weak_ptr<CheckpointHost>)> makeCheckpointTools;
        std::shared_ptr<CoachLink> coachLink;
        std::function<std::shared_ptr<ArenaSceneControl>(platform::geometry::Size size, bool reducedMotion)>
            makeScene;
        std::function<std::shared_ptr<MatchHUDControl>(platform::geometry::Rect frame)> makeHUD;
        std::function<std::shared_ptr<LauncherControl>(platform::geometry::Rect frame)> makeControls;
        std::function<std::shared_ptr<GarageControl>(platform::geometry::Rect frame, PlayerPreferences&)>
            makeGarage;
        // Ends the run with a status (the application's terminate in the game).
        std::function<void(int status)> terminate;

        static Services standard();
        // The coach link for the configured service address; none for the placeholder, and none
        // (after one line to `writeError`) for an address that is refused.
        static std::shared_ptr<CoachLink>
        makeCoachLink(const std::function<void(const std::string&)>& writeError);
    };

    explicit AppDelegate(Services services);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- Launch ------------------------------------------------------------------------------
    // Builds the main menu and checks the options against the screens; the failure line when
    // the run must end (already written to the error writer).
    std::optional<std::string>
    applicationWillFinishLaunching(const std::vector<std::string>& arguments,
                                   const std::vector<platform::shell::Screen>& screens);
    // Builds every window and view, shows the launcher, prints the ready line. False when the
    // run ended (no screen); the exit status is then in `exitStatus`.
    bool applicationDidFinishLaunching();
    void fitOverlayToCurrentScreen();
    void windowDidChangeScreen(platform::shell::Window* window);
    void windowDidChangeBackingProperties(platform::shell::Window* window);
    std::optional<int> exitStatus() const { return exitStatus_; }

    // --- Phase flow --------------------------------------------------------------------------
    void beginMatch(BotSelection selection, bool circuitPlay);
    void pauseMatch(bool activate, bool cancellingResult);
    void resumeMatch();
    void rematchCurrentMatch();
    void showLauncher(bool activate);
    void showGarage(bool activate) override;
    void showCompact(bool activate);
    void hideArena();
    void showPlayingArena();
    void applyWindowed(bool windowed);
    void refreshCompactControls();
    void syncHUDVisibility();
    void focusGaragePrimary();
    void handleFocusLoss(bool applicationLoss);

    void applicationDidResignActive();
    void windowDidResignKey(platform::shell::Window* window);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    void applicationWillTerminate();
    bool applicationShouldHandleReopen();
    bool windowShouldClose(platform::shell::Window* window);

    // --- Menus, status item, settings --------------------------------------------------------
    void toggleSound();
    void syncArenaSound();
    void selectGraphics(int tag);
    void installStatusItem();
    void updateFloorDiffusion();
    void openControlsFromMenu();
    void pauseFromMenu();
    void resumeFromMenu();
    void returnToLauncherFromMenu();
    void connectVorka();
    void askVorka();
    void disconnectVorka();
    // Pops the main menu up at the key window's top-left (F10) or at a point of the controls
    // window (right button); never in a checkpoint run.
    void popUpMainMenu(platform::shell::Window* window, std::optional<platform::geometry::Point> at);

    // --- Layout ------------------------------------------------------------------------------
    std::optional<platform::shell::Screen>
    currentScreen(const platform::shell::Window* preferred) const override;
    void fitArena(const platform::shell::Screen& screen) override;

    // --- State (read by tests and the diagnostics tools) --------------------------------------
    OverlayFlow flow;
    LaunchOptions options;
    std::optional<BotSelection> vorkaOpponent;
    std::optional<std::string> resultTitle;
    std::optional<ArenaCircuit> circuit;
    bool updatingPresentation = false;
    bool soundEnabled = true;
    bool clearFloor = false;
    bool wantsCircuit = false;

    OverlayWindow* window() const override { return window_.get(); }
    OverlayWindow* controlsWindow() const override { return controlsWindow_.get(); }
    ArenaView* arenaView() const override { return arenaView_.get(); }
    ArenaSceneControl* scene() const override;
    MatchHUDControl* matchHUD() const override { return matchHUD_.get(); }
    LauncherControl* controls() const { return controls_.get(); }
    GarageControl* garage() const override { return garage_.get(); }
    platform::shell::StatusItem* statusItem() const { return statusItem_.get(); }
    const std::shared_ptr<platform::shell::Menu>& mainMenu() const { return mainMenu_; }
    platform::shell::BackdropView* floorDiffuser() const { return floorDiffuser_.lock().get(); }
    PlayerPreferences& preferences() { return services_.preferences; }
    const Services& services() const { return services_; }
    bool isCheckpointRun() const { return options.isCheckpointRun(); }

    // --- What the diagnostics tools read and ask (CheckpointHost) ----------------------------
    const LaunchOptions& launchOptions() const override { return options; }
    OverlayPhase currentPhase() const override { return flow.phase; }
    bool savedWindowed() override { return services_.preferences.windowed(); }
    void writeOutputLine(const std::string& line) override { services_.writeOutput(line); }
    void writeErrorLine(const std::string& line) override { services_.writeError(line); }
    void terminateRun(int status) override { terminate(status); }

    static constexpr const char* windowTitle = "Clanktide";
    static constexpr const char* compactTitle = "Clanktide / Quick Play";
    static constexpr const char* garageTitle = "Clanktide / Garage & Finishes / Ctrl+L Launcher";

private:
    void wireScene();
    void wireControls();
    void wireGarage();
    void wireCoach();
    void onGarageReady();
    void terminate(int status = 0);
    void activateApplication();
    bool applicationIsActive() const;

    Services services_;
    std::optional<int> exitStatus_;
    std::shared_ptr<OverlayWindow> window_;
    std::shared_ptr<OverlayWindow> controlsWindow_;
    std::shared_ptr<ArenaView> arenaView_;
    std::shared_ptr<MatchHUDControl> matchHUD_;
    std::shared_ptr<LauncherControl> controls_;
    std::shared_ptr<GarageControl> garage_;
    std::shared_ptr<platform::shell::StatusItem> statusItem_;
    std::shared_ptr<platform::shell::Menu> mainMenu_;
    std::weak_ptr<platform::shell::BackdropView> floorDiffuser_;
    platform::shell::Timer snapshotTimer_;
};

} // namespace clanktide
