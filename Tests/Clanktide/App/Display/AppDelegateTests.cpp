/*
 * Drives the application controller over a fake scene, HUD and launcher panel and checks its
 * phases, windows, menus, stored settings and coach link. The fixture's launch() passes the fakes
 * in through Services and runs the two launch steps; after that a test fires the callbacks that
 * the controller has installed, such as onPrimary or onPause, and reads the effect from
 * flow.phase, the windows and the fakes' records. Test and controller share the fakes by pointer
 * and the settings by folder. The tests at the end use OverlayWindow and ArenaView without a
 * controller.
 */
#include "AppFakes.hpp"

#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/App/ViewBridges.hpp"
#include "Clanktide/Coach/CoachLink.hpp"
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/GarageUI.hpp"
#include "Platform/Shell/BackdropView.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/StatusItem.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>

namespace clanktide {
namespace {

using namespace platform::shell;
using namespace app_testing;
using platform::geometry::Rect;
namespace fs = std::filesystem;

// A controller launched over fakes, with its own settings folder.
class AppDelegateTest : public testing::Test {
protected:
    // The process id and the test's name together give each test an empty settings folder, so no
    // stored choice leaks from one test into the next.
    fs::path folder =
        fs::temp_directory_path() / ("clanktide-app-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::shared_ptr<FakeScene> scene = std::make_shared<FakeScene>();
    std::shared_ptr<FakeHUD> hud = std::make_shared<FakeHUD>();
    std::shared_ptr<FakeControls> controls = std::make_shared<FakeControls>();
    // Lines the controller would print are collected here, without the process's real output
    // streams being touched.
    std::vector<std::string> out, err;
    // Exit statuses the controller asked for. Recording them in place of exiting lets a test go on
    // after a quit.
    std::vector<int> terminations;
    // Stays null unless a test sets it before launch(), and null means that the controller runs
    // without a coach.
    std::shared_ptr<CoachLink> coachLink;
    std::shared_ptr<AppDelegate> app;
    // The game's own garage instead of none.
    bool realGarage = false;

    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override
    {
        // The controller goes first, so that it is no longer using the settings when their folder
        // is deleted.
        app.reset();
        fs::remove_all(folder);
    }

    // Opens the standard suite in the test's folder, not the user's. A test can store values
    // before launch() for the controller to find, and read back afterwards what the controller
    // stored.
    platform::storage::UserDefaults defaults() const
    {
        return platform::storage::UserDefaults(platform::storage::UserDefaults::standardSuiteName, folder);
    }

    // Settings, coachLink and realGarage must be in place before this call, since they are read
    // here while the services are put together. The function returns void because the ASSERT
    // macros need that.
    void launch(std::vector<std::string> arguments = {})
    {
        AppDelegate::Services services;
        services.defaults = defaults();
        services.preferences =
            PlayerPreferences(platform::storage::UserDefaults(PlayerPreferences::suiteName, folder));
        services.writeOutput = [this](const std::string& line) { out.push_back(line); };
        services.writeError = [this](const std::string& line) { err.push_back(line); };
        services.terminate = [this](int status) { terminations.push_back(status); };
        // The factories read the fixture's pointers when they are called. A test can therefore put
        // in a new fake and launch again, as the stored settings test does.
        services.makeScene = [this](platform::geometry::Size, bool) { return scene; };
        services.makeHUD = [this](platform::geometry::Rect) { return hud; };
        services.makeControls = [this](platform::geometry::Rect) { return controls; };
        if (realGarage)
            services.makeGarage = [](Rect frame,
                                     PlayerPreferences& preferences) -> std::shared_ptr<GarageControl> {
                return std::make_shared<GarageBridge>(frame, preferences);
            };
        services.coachLink = coachLink;
        app = std::make_shared<AppDelegate>(std::move(services));
        // Command lines carry the program's name first, so a test passes just the options.
        arguments.insert(arguments.begin(), "clanktide");
        // The order is fixed: the command line and screens are handled first, then the launch is
        // finished. The first step must return a false value and the second a true one for the
        // launch to count.
        ASSERT_FALSE(app->applicationWillFinishLaunching(arguments, Screen::screens()));
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }

    // The area the arena is expected to fill in overlay mode, taken from the first screen.
    Rect visible() const { return Screen::screens().front().visibleFrame; }
};

TEST_F(AppDelegateTest, LaunchShowsTheLauncherAndAnnouncesTheArenaWindowOnce)
{
    launch();
    ASSERT_EQ(out.size(), 1u);
    auto* window = app->window();
    // The sizes are cut to whole numbers as in the announced line: a visible frame of 1920 by 1080
    // gives "frame={{0, 0}, {1920, 1080}} title=Clanktide".
    EXPECT_EQ(out.front(), "CLANKTIDE_READY window=" + std::to_string(window->number()) +
                               " frame={{0, 0}, {" + std::to_string(int(visible().size.width)) + ", " +
                               std::to_string(int(visible().size.height)) + "}} title=Clanktide");
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    // At the launcher the arena window already exists with its final frame and style, but it is
    // hidden and lets the mouse through. The controls window is the one on screen.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->ignoresMouseEvents());
    EXPECT_TRUE(window->fillsVisibleFrame());
    EXPECT_TRUE(window->keepsExactFrame());
    EXPECT_EQ(window->styleMask(), std::uint32_t(borderlessWindow));
    EXPECT_TRUE(app->controlsWindow()->isVisible());
    EXPECT_EQ(app->controlsWindow()->title(), "Clanktide / Quick Play");
    EXPECT_EQ(app->controlsWindow()->contentRect().size, (platform::geometry::Size{960, 602}));
    // The fake starts with input on and the external HUD off, so these checks can pass only if the
    // controller has changed both.
    EXPECT_TRUE(scene->called("forcePause"));
    EXPECT_FALSE(scene->input);
    EXPECT_TRUE(scene->external);
    EXPECT_FALSE(scene->clearFloor);
    EXPECT_FALSE(scene->monitoring);
    EXPECT_TRUE(hud->hudView->isHidden());
    EXPECT_FALSE(controls->vorkaAvailable); // no coach link
    ASSERT_TRUE(app->statusItem());
    EXPECT_EQ(app->statusItem()->title(), "CT");
    EXPECT_EQ(app->statusItem()->toolTip(), "Clanktide quick controls");
    // The cast gives null when the identifier is not found or belongs to another kind of view, and
    // the assertion then stops the test before the pointer is used.
    auto* view = dynamic_cast<ArenaView*>(window->viewWithAccessibilityIdentifier("clanktide-arena"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->accessibility().label, "Clanktide arena");
    EXPECT_FALSE(app->floorDiffuser()->isHidden());
}

TEST_F(AppDelegateTest, StoredSettingsDecideSoundAndTheClearFloor)
{
    defaults().set("arenaSound", "false"); // not a boolean: on
    defaults().set("clearArenaFloor", true);
    launch();
    EXPECT_TRUE(app->soundEnabled);
    EXPECT_TRUE(scene->clearFloor);
    EXPECT_TRUE(app->floorDiffuser()->isHidden());

    // The first controller is gone before the setting changes, and a fresh scene keeps its records
    // out of the second launch. The new controller has to take the value from the folder.
    app.reset();
    defaults().set("arenaSound", false);
    scene = std::make_shared<FakeScene>();
    launch();
    EXPECT_FALSE(app->soundEnabled);
}

TEST_F(AppDelegateTest, MenusCarryTheirTitlesShortcutsAndChecks)
{
    // Nothing is stored yet, so the checks on Arena Sound and Balanced below show the defaults.
    launch();
    const auto& items = app->mainMenu()->items();
    ASSERT_EQ(items.size(), 3u);
    auto* game = items[0]->submenu().get();
    EXPECT_EQ(game->itemWithTitle("Return to Launcher")->keyEquivalent().displayText(), "Ctrl+L");
    EXPECT_EQ(game->itemWithTitle("Quit Clanktide")->keyEquivalent().displayText(), "Ctrl+Q");
    EXPECT_TRUE(game->itemWithTitle("Arena Sound")->isOn());
    auto* graphics = items[1]->submenu().get();
    EXPECT_EQ(items[1]->title(), "Graphics");
    ASSERT_EQ(graphics->items().size(), 3u);
    EXPECT_TRUE(graphics->itemWithTitle("Balanced")->isOn());
    for (const auto& item : items[2]->submenu()->items())
        EXPECT_FALSE(item->isEnabled()) << item->title();

    // The argument is the item's index among the three graphics choices. Index 2 is High: the
    // check moves there from Balanced and 2 is stored.
    app->selectGraphics(2);
    EXPECT_TRUE(graphics->itemWithTitle("High")->isOn());
    EXPECT_FALSE(graphics->itemWithTitle("Balanced")->isOn());
    EXPECT_EQ(defaults().integer("graphicsQuality"), 2);
    // With three choices the valid range is 0 to 2. Values on either side of it are ignored, so
    // both the stored 2 and the check on High stay.
    app->selectGraphics(7);
    app->selectGraphics(-1);
    EXPECT_EQ(defaults().integer("graphicsQuality"), 2);
    EXPECT_TRUE(graphics->itemWithTitle("High")->isOn());

    std::vector<std::string> tray;
    for (const auto& item : app->statusItem()->menu()->items())
        tray.push_back(item->title());
    EXPECT_EQ(tray, (std::vector<std::string>{"Open Clanktide", "Pause Match", "Resume Match",
                                              "Return to Launcher", "", "Quit Clanktide"}));
    // perform() runs the item's action as a click would. The request ends up in the recorded
    // terminations as status 0, a normal quit.
    app->statusItem()->menu()->itemWithTitle("Quit Clanktide")->perform();
    EXPECT_EQ(terminations, std::vector<int>{0});
}

TEST_F(AppDelegateTest, APausedMatchResumesFromThePrimaryButton)
{
    launch();
    // The primary button's meaning depends on the phase: at the launcher it starts a match, while
    // paused it resumes one.
    controls->onPrimary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
    EXPECT_TRUE(scene->called("startMatch kilnjaw"));
    EXPECT_EQ(hud->fightLabel, "LOCAL MATCH");
    EXPECT_TRUE(app->window()->isVisible());
    EXPECT_FALSE(app->window()->ignoresMouseEvents());
    EXPECT_FALSE(app->controlsWindow()->isVisible());
    EXPECT_FALSE(hud->hudView->isHidden());
    // The sound object is optional. When the services hold one, the scene must have been given it;
    // when they do not, there is nothing to check.
    EXPECT_TRUE(scene->hadSound || !app->services().sound);

    // Pausing swaps the windows: the arena and HUD are hidden, the scene loses its input, and the
    // controls panel is shown again in its paused form.
    hud->onPause();
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
    EXPECT_TRUE(scene->called("pauseForHost"));
    EXPECT_FALSE(scene->input);
    EXPECT_FALSE(app->window()->isVisible());
    EXPECT_TRUE(hud->hudView->isHidden());
    EXPECT_EQ(controls->shownPhase, OverlayPhase::paused);

    // The fake scene merely records pauseForHost and does not pause itself. The test sets the
    // state that hudSnapshot reports before the primary button is pressed.
    scene->matchPaused = true;
    controls->onPrimary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
    EXPECT_TRUE(scene->input);
    EXPECT_TRUE(scene->called("togglePause"));

    // A finished match whose result was shown is not resumed.
    hud->onPause();
    // `pending` stays false, so no result is waiting to be presented. The focus loss test sets it
    // as well and ends in the results phase.
    scene->matchOver = true;
    controls->onPrimary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
}

TEST_F(AppDelegateTest, ACircuitRepeatsALostBoutAndEndsAfterTheThirdWin)
{
    launch();
    // The circuit must be chosen before the primary button is pressed, because that press starts
    // the first bout.
    controls->onCircuit(true);
    controls->onPrimary();
    EXPECT_EQ(hud->fightLabel, "BOUT 1 / 3");
    EXPECT_EQ(scene->lastRival, ArenaCircuit::bouts()[0].rival);

    // Plays one bout to its end: the scene's result is set, onResult brings up the results phase,
    // and the primary button moves on. matchOver is cleared last, so the result is still valid
    // during that press and the next bout does not begin as a finished one.
    auto finish = [&](HUDMatchResult result) {
        scene->matchOver = true;
        scene->result = result;
        scene->onResult("RESULT");
        EXPECT_EQ(app->flow.phase, OverlayPhase::results);
        EXPECT_EQ(app->resultTitle, "RESULT");
        controls->onPrimary();
        scene->matchOver = false;
    };
    // Only a win by the player moves the circuit on. The labels run: loss 1, draw 1, win 2, win 3,
    // and the third win leads to the launcher with the circuit cleared.
    finish(HUDMatchResult::winner(CombatantSlot::opponent));
    EXPECT_EQ(hud->fightLabel, "BOUT 1 / 3");
    finish(HUDMatchResult::draw());
    EXPECT_EQ(hud->fightLabel, "BOUT 1 / 3");
    finish(HUDMatchResult::winner(CombatantSlot::player));
    EXPECT_EQ(hud->fightLabel, "BOUT 2 / 3");
    // The rival follows the bout number counted from zero, so bout 2 takes entry 1 of the list.
    EXPECT_EQ(scene->lastRival, ArenaCircuit::bouts()[1].rival);
    finish(HUDMatchResult::winner(CombatantSlot::player));
    EXPECT_EQ(hud->fightLabel, "BOUT 3 / 3");
    finish(HUDMatchResult::winner(CombatantSlot::player));
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    EXPECT_FALSE(app->circuit);
}

TEST_F(AppDelegateTest, FocusLossPausesOrMovesToTheResult)
{
    launch();
    controls->onPrimary();
    // The arena window alone losing key pauses a playing match.
    app->windowDidResignKey(app->window());
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
    EXPECT_TRUE(scene->called("handleFocusLoss"));
    // ...but does not cancel a pending result while paused.
    scene->matchOver = true;
    // Together with matchOver this describes a decided match whose result has not been presented
    // yet. The scene reports it through resultPresentationPending.
    scene->pending = true;
    app->windowDidResignKey(app->window());
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
    // The application losing focus then goes straight to the result.
    app->applicationDidResignActive();
    EXPECT_EQ(app->flow.phase, OverlayPhase::results);
    // No onResult was fired here, so the title comes from the scene's decidedResultTitle, which
    // the fake answers with this text.
    EXPECT_EQ(app->resultTitle, "KILNJAW WINS");
}

TEST_F(AppDelegateTest, ClosingTheArenaReturnsToTheLauncherAndClosingTheControlsQuits)
{
    launch();
    controls->onPrimary();
    // The false answer keeps the window from closing; the controller goes back to the launcher and
    // does not quit. Closing the controls window below asks for termination.
    EXPECT_FALSE(app->windowShouldClose(app->window()));
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    EXPECT_TRUE(terminations.empty());
    app->windowShouldClose(app->controlsWindow());
    EXPECT_EQ(terminations, std::vector<int>{0});
    // The fake terminate service just records the request, so the test makes the shutdown call
    // itself. A presentation still waiting must be cancelled at that point.
    app->applicationWillTerminate();
    EXPECT_TRUE(scene->called("cancelPendingPresentation"));
}

TEST_F(AppDelegateTest, TheDisplayModeIsStoredAndRefitsTheArena)
{
    launch();
    controls->onPrimary();
    // The second argument is the clear floor setting. It is stored under clearArenaFloor, while
    // the mode goes to the preferences and the current options.
    controls->onMode(ArenaWindowMode::windowed, false);
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused); // switching mid-match pauses first
    EXPECT_EQ(defaults().boolean("clearArenaFloor"), false);
    EXPECT_TRUE(app->preferences().windowed());
    EXPECT_EQ(app->options.presentationMode, ArenaWindowMode::windowed);
    // A windowed arena keeps a margin of 16 to the visible area and gets a title bar, so it no
    // longer counts as filling the frame.
    EXPECT_EQ(app->window()->frame(), visible().insetBy(16, 16));
    EXPECT_NE(app->window()->styleMask() & titledWindow, 0u);
    EXPECT_FALSE(app->window()->fillsVisibleFrame());
    EXPECT_TRUE(app->floorDiffuser()->isHidden());
    EXPECT_FALSE(scene->clearFloor);

    controls->onMode(ArenaWindowMode::overlay, true);
    EXPECT_EQ(defaults().boolean("clearArenaFloor"), true);
    EXPECT_FALSE(app->preferences().windowed());
    EXPECT_EQ(app->window()->frame(), visible());
    EXPECT_TRUE(scene->clearFloor);
    // The diffuser shows only in overlay mode with the clear floor off. The three mode changes in
    // this test cover it: windowed hides it, overlay with a clear floor hides it, and overlay
    // without one shows it.
    EXPECT_TRUE(app->floorDiffuser()->isHidden());
    controls->onMode(ArenaWindowMode::overlay, false);
    EXPECT_FALSE(app->floorDiffuser()->isHidden());
}

TEST_F(AppDelegateTest, RefitsAreGuardedAndFollowTheMode)
{
    launch();
    const Rect before = app->window()->frame();
    // While this flag is set, both ways of refitting must leave the window alone. A frame that the
    // controller is just changing would otherwise be fitted again from within that change.
    app->updatingPresentation = true;
    // An odd size that no mode would choose makes any unwanted refit visible. Once the flag is
    // cleared, the same call brings back the frame from before.
    app->window()->setFrame({10, 10, 800, 600}, false);
    app->fitArena(Screen::screens().front());
    app->fitOverlayToCurrentScreen();
    EXPECT_EQ(app->window()->frame(), (Rect{10, 10, 800, 600}));
    app->updatingPresentation = false;
    app->fitOverlayToCurrentScreen();
    EXPECT_EQ(app->window()->frame(), before);
    EXPECT_GT(hud->layouts, 0);

    // Without a window to go by, the controller must still find a screen, here the first one.
    auto screen = app->currentScreen(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->number, Screen::screens().front().number);
}

TEST_F(AppDelegateTest, SoundFollowsTheSettingAndThePhase)
{
    launch();
    // The setting, the stored value and the menu's check have to change together, so all three are
    // looked at.
    app->toggleSound();
    EXPECT_FALSE(app->soundEnabled);
    EXPECT_EQ(defaults().boolean("arenaSound"), false);
    EXPECT_FALSE(app->mainMenu()->items()[0]->submenu()->itemWithTitle("Arena Sound")->isOn());
    controls->onPrimary();
    // A match started with sound off must leave the scene without a sound object.
    EXPECT_FALSE(scene->sound);
    app->services(); // the sound object is optional in tests
    app->toggleSound();
    EXPECT_TRUE(app->soundEnabled);
}

TEST_F(AppDelegateTest, TheMenuActionsFollowThePhase)
{
    launch();
    app->pauseFromMenu(); // nothing to pause
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    controls->onPrimary();
    // Opening the controls during a match pauses it, so the panel comes up in the paused phase and
    // Resume can lead back.
    app->openControlsFromMenu();
    EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
    app->resumeFromMenu();
    EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
    app->returnToLauncherFromMenu();
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    // The secondary button goes both ways: from the launcher to the garage and from the garage
    // back. The window title follows the phase each time.
    controls->onSecondary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::garage);
    EXPECT_EQ(app->controlsWindow()->title(), "Clanktide / Garage & Finishes / Ctrl+L Launcher");
    controls->onSecondary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    EXPECT_EQ(app->controlsWindow()->title(), "Clanktide / Quick Play");
}

TEST_F(AppDelegateTest, TheGarageTakesTheKeyboardAndHandsItsDecisionsToTheController)
{
    // Must be set before launch(), which picks the garage factory.
    realGarage = true;
    launch();
    // The controller hands out its garage through the general interface; the cast reaches the
    // bridge and, through it, the real screen whose buttons the test presses.
    auto* bridge = dynamic_cast<GarageBridge*>(app->garage());
    ASSERT_TRUE(bridge);
    GarageUI& garage = bridge->garage();
    EXPECT_TRUE(garage.isHidden());

    controls->onSecondary();
    EXPECT_EQ(app->flow.phase, OverlayPhase::garage);
    EXPECT_FALSE(garage.isHidden());
    // Rendering goes with visibility: it is on while the garage is shown and off again once the
    // match has started, when the arena takes over.
    EXPECT_TRUE(garage.renderingEnabled());
    EXPECT_EQ(garage.screen(), GarageScreen::garage);
    // The garage fills the controls window, and its primary button has the keyboard.
    EXPECT_EQ(garage.frame().size, app->controlsWindow()->contentView()->bounds().size);
    EXPECT_EQ(app->controlsWindow()->defaultButton(), &garage.primaryButton());
    EXPECT_EQ(app->controlsWindow()->firstResponder(), &garage.primaryButton());

    EXPECT_TRUE(bridge->showsGarageScreen());
    // The garage's primary button works in two steps. The first press leads to the ready screen
    // within the garage, and the second, further down, starts the match.
    garage.primaryPressed();
    EXPECT_EQ(garage.screen(), GarageScreen::ready);
    EXPECT_FALSE(bridge->showsGarageScreen());
    EXPECT_TRUE(hud->hudView->isHidden());
    EXPECT_TRUE(scene->called("forcePause"));
    // The focus moves on a later turn of the main queue, to the ready screen's primary.
    app->controlsWindow()->makeFirstResponder(nullptr);
    // A fixed number of passes gives the queued focus change time to run, and a change that never
    // comes fails the check instead of hanging the test. The responder was cleared just before, so
    // the button can have the focus only through that change.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(app->controlsWindow()->firstResponder(), &garage.primaryButton());
    EXPECT_EQ(garage.primaryButton().title(), "START MATCH →");

    garage.primaryPressed();
    EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
    EXPECT_TRUE(garage.isHidden());
    EXPECT_FALSE(garage.renderingEnabled());

    // The garage is opened straight from the running match. A finish applied in its store must
    // reach the scene, and its launcher button must lead all the way out to the launcher.
    app->showGarage(true);
    garage.storePressed();
    garage.applyFinishPressed();
    EXPECT_TRUE(scene->called("finish tempered-cobalt"));
    garage.launcherPressed();
    EXPECT_EQ(app->flow.phase, OverlayPhase::launcher);
    EXPECT_TRUE(garage.isHidden());
}

// The coach link as the controller sees it: what it reports, when a remote start is taken, and
// what the rival's tactic and driver reach.
class RecordingLink final : public CoachLink {
public:
    // Requests from the controller to the link, in order. The other direction, snapshot, start,
    // tactic and driver, uses callbacks inherited from CoachLink, which the test calls as a remote
    // side would.
    std::vector<std::string> calls;
    void connect() override { calls.push_back("connect"); }
    void ask() override { calls.push_back("ask"); }
    void disconnect() override { calls.push_back("disconnect"); }
};

TEST_F(AppDelegateTest, TheCoachLinkStartsMatchesAtTheLauncherOnlyAndSteersTheRival)
{
    // A pointer of the concrete type is kept beside the fixture's, because the recorded calls are
    // not visible through CoachLink.
    auto link = std::make_shared<RecordingLink>();
    coachLink = link;
    launch();
    EXPECT_TRUE(controls->vorkaAvailable);
    const auto atLauncher = link->snapshot();
    EXPECT_EQ(atLauncher["phase"], "launcher");
    EXPECT_EQ(atLauncher["player"], "KILNJAW");
    // The values of the snapshot are text, numbers included, so the round before any match is "0"
    // and not a number.
    EXPECT_EQ(atLauncher["round"], "0");

    // Both refused calls must leave the phase at the launcher, or the valid one after them would
    // fail. Names are matched by case: "keel" is accepted and "KEEL" is not, although the snapshot
    // gives the player's name in capitals.
    EXPECT_FALSE(link->start("kilnjaw", "nobody"));
    EXPECT_FALSE(link->start("KEEL", "wedge"));
    EXPECT_TRUE(link->start("keel", "wedge"));
    EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
    EXPECT_TRUE(scene->called("startMatch keel"));
    EXPECT_EQ(scene->lastRival, BotSelection::wedge);
    // A remote start also changes the stored selection, as the player's own choice would.
    EXPECT_EQ(app->preferences().selectedBot(), BotSelection::keel);
    // The link has its own words for the phases: a match that the controller calls playing is
    // reported as "fight".
    EXPECT_EQ(link->snapshot()["phase"], "fight");
    EXPECT_FALSE(link->start("kilnjaw", "wedge")) << "rejected while playing";

    // The tactic's name and its duration in seconds reach the scene unchanged.
    link->tactic("flank_left", 4);
    ASSERT_EQ(scene->tactics.size(), 1u);
    EXPECT_EQ(scene->tactics[0], (std::pair<std::string, double>{"flank_left", 4}));
    // Driver names the controller does not know fall back to the local label, as the last pair
    // shows.
    for (auto [driver, label] :
         {std::pair{"vorka_bot", "VORKA BOT RIVAL"}, std::pair{"vorka_api", "VORKA AI RIVAL"},
          std::pair{"local", "LOCAL MATCH"}, std::pair{"other", "LOCAL MATCH"}}) {
        link->driver(driver);
        EXPECT_EQ(hud->fightLabel, label) << driver;
    }

    app->showLauncher(false);
    // The second argument starts the match as a circuit, whose label shows the bout. The label is
    // copied first so that the driver message can be shown to leave it as it was.
    app->beginMatch(BotSelection::kilnjaw, true);
    const std::string boutLabel = hud->fightLabel;
    link->driver("vorka_bot");
    EXPECT_EQ(hud->fightLabel, boutLabel) << "a circuit keeps its label";

    app->connectVorka();
    app->askVorka();
    app->disconnectVorka();
    // The three requests must each reach the link once and in the order they were made.
    EXPECT_EQ(link->calls, (std::vector<std::string>{"connect", "ask", "disconnect"}));
}

TEST_F(AppDelegateTest, TheCoachLinkExistsOnlyForAUsableServiceAddress)
{
    launch();
    EXPECT_FALSE(controls->vorkaAvailable) << "no link, no button";

    const char* saved = std::getenv("CLANKTIDE_COACH_SERVICE");
    // The text is copied at once because a later setenv may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell an unset variable from an empty one when the
    // environment is restored.
    const std::string keep = saved ? saved : "";
    std::vector<std::string> lines;
    auto made = [&](const char* address) {
        ::setenv("CLANKTIDE_COACH_SERVICE", address, 1);
        return AppDelegate::Services::makeCoachLink(
                   [&](const std::string& line) { lines.push_back(line); }) != nullptr;
    };
    // Plain http is accepted for the loopback address, while another host needs https. The
    // reserved placeholder name gives no link either, but without a message, since it stands for a
    // service that was never set up.
    EXPECT_TRUE(made("http://127.0.0.1:9"));
    EXPECT_TRUE(made("https://coach.example.com"));
    EXPECT_FALSE(made("https://coach.clanktide.invalid"));
    EXPECT_TRUE(lines.empty()) << "the placeholder is quiet";
    EXPECT_FALSE(made("http://coach.example.com"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Clanktide coach: service address refused: ")) << lines[0];
    if (saved)
        ::setenv("CLANKTIDE_COACH_SERVICE", keep.c_str(), 1);
    else
        ::unsetenv("CLANKTIDE_COACH_SERVICE");
}

TEST(OverlayWindow, AFrozenWindowDropsInputButHover)
{
    // Each row pairs an event type with whether a frozen window drops it. Only entering and
    // leaving pass, so hover keeps working while clicks, keys, scrolling and gestures do not.
    const std::vector<std::pair<EventType, bool>> table = {
        {EventType::leftMouseDown, true},
        {EventType::leftMouseUp, true},
        {EventType::rightMouseDown, true},
        {EventType::rightMouseUp, true},
        {EventType::mouseMoved, true},
        {EventType::leftMouseDragged, true},
        {EventType::rightMouseDragged, true},
        {EventType::mouseEntered, false},
        {EventType::mouseExited, false},
        {EventType::keyDown, true},
        {EventType::keyUp, true},
        {EventType::flagsChanged, true},
        {EventType::rotate, true},
        {EventType::scrollWheel, true},
        {EventType::otherMouseDown, true},
        {EventType::otherMouseUp, true},
        {EventType::otherMouseDragged, true},
        {EventType::magnify, true},
        {EventType::swipe, true},
    };
    OverlayWindow window({0, 0, 200, 100}, borderlessWindow);
    for (auto [type, dropped] : table) {
        EXPECT_EQ(OverlayWindow::isDroppedWhileFrozen(type), dropped) << int(type);
        Event event;
        event.type = type;
        window.setCheckpointInputFrozen(true);
        // A true result means the event was swallowed. The same event is sent again after
        // unfreezing and must pass, which shows that the freeze alone caused the drop.
        EXPECT_EQ(window.filterEvent(event), dropped) << int(type);
        window.setCheckpointInputFrozen(false);
        EXPECT_FALSE(window.filterEvent(event)) << int(type);
    }
    // Filling the visible frame implies keeping it exact: the window starts without either, and
    // setting the one turns on the other.
    EXPECT_FALSE(window.keepsExactFrame());
    window.setFillsVisibleFrame(true);
    EXPECT_TRUE(window.keepsExactFrame());
}

TEST(OverlayWindow, TheLauncherPanelSeesKeyDownsFirst)
{
    OverlayWindow window({0, 0, 200, 100}, borderlessWindow);
    auto controls = std::make_shared<FakeControls>();
    // Makes the fake panel accept every key without the command modifier, so the window's answer
    // shows whether the panel was asked first.
    controls->navigates = true;
    window.compactControls = controls;
    Event down;
    down.type = EventType::keyDown;
    down.key.keyCode = KeyCode::rightArrow;
    EXPECT_TRUE(window.filterEvent(down));
    down.key.modifierFlags = commandModifier; // Ctrl + arrow goes on to the menus
    EXPECT_FALSE(window.filterEvent(down));
    Event up = down;
    up.type = EventType::keyUp;
    EXPECT_FALSE(window.filterEvent(up));
}

TEST(ArenaView, SmallBoundsDoNotResizeTheScene)
{
    auto scene = std::make_shared<FakeScene>();
    scene->scene->setSize({640, 480});
    // A view this small has no useful size yet. Laying it out must not shrink the scene, which
    // keeps its 640 by 480 until the view gets real bounds.
    auto view = std::make_shared<ArenaView>(platform::geometry::Rect{0, 0, 2, 2});
    view->setArena(scene);
    view->layout();
    EXPECT_EQ(scene->scene->size(), (platform::geometry::Size{640, 480}));
    // At 800 by 600 the layout passes the view's size on, and the fake's resize writes it to the
    // scene, where it can be read back.
    view->setFrame({0, 0, 800, 600});
    view->layout();
    EXPECT_EQ(scene->scene->size(), (platform::geometry::Size{800, 600}));
}

} // namespace
} // namespace clanktide
