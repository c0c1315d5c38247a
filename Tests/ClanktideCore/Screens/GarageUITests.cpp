/*
 * Runs the garage screens without a display and checks what the views show, which callbacks fire
 * and what reaches the saved preferences. Each case gets its own preferences folder, may store
 * values in it first, and then builds a GarageUI that reads them. Button presses are mostly made
 * by calling the press methods, and callbacks append to one log, so order and repetition can be
 * compared. The inspection preview and the finishing bay's preview are separate scenes with their
 * own machine nodes.
 */
#include "ClanktideCore/Machines/BotNode.hpp"
#include "ClanktideCore/Machines/BotSurfaceArt.hpp"
#include "ClanktideCore/Machines/MachineRig.hpp"
#include "ClanktideCore/Machines/SurfaceRig.hpp"
#include "ClanktideCore/Screens/BroadcastButton.hpp"
#include "ClanktideCore/Screens/BroadcastStyle.hpp"
#include "ClanktideCore/Screens/GarageCanvas.hpp"
#include "ClanktideCore/Screens/GaragePreview.hpp"
#include "ClanktideCore/Screens/GarageUI.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "ClanktideCore/Screens/VisualSelector.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Scene/Scene.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Scene/SpriteNode.hpp"
#include "Platform/Shell/Label.hpp"
#include "Platform/Shell/PanGesture.hpp"
#include "Platform/Shell/SceneView.hpp"
#include "Platform/Shell/ScrollView.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace clanktide;
using platform::geometry::Rect;
using platform::geometry::Size;
using platform::shell::ControlState;
using platform::shell::SceneView;
using platform::shell::View;
namespace fs = std::filesystem;

namespace {

// A garage over preferences of its own, in 2-D (no rendered rigs headless), with every callback
// recorded.
class Garage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This switch is shared by the whole process, so it has to be off before a garage builds
        // its machines and on again in `TearDown()` for later tests.
        MachineRig::setRigsEnabled(false);
        // The process number and the test's name keep runs side by side from sharing preferences.
        // Leftovers from an earlier process with the same number are removed first.
        folder =
            fs::temp_directory_path() / ("clanktide-garage-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The garage goes first, while its preferences folder still exists and rigs are still off.
        garage.reset();
        MachineRig::setRigsEnabled(true);
        fs::remove_all(folder);
    }

    // Opens the same suite and folder anew on each call, so a test can store values before
    // `make()` and afterwards read back what the garage saved.
    platform::storage::UserDefaults defaults() const
    {
        return platform::storage::UserDefaults(PlayerPreferences::suiteName, folder);
    }

    // Builds the garage and then attaches the callbacks, so the log starts with what happens after
    // construction. A second call replaces the first garage, which ends every reference obtained
    // from it, but leaves the log as it was. The layout pass at the end gives the views and
    // previews their real sizes before anything is checked.
    GarageUI& make(Size size = {1280, 800})
    {
        garage = std::make_shared<GarageUI>(Rect{{0, 0}, size}, PlayerPreferences(defaults()));
        auto& g = *garage;
        g.onReady = [this](BotSelection s) { log.push_back("ready " + std::string(s.rawValue())); };
        g.onStart = [this](BotSelection s) { log.push_back("start " + std::string(s.rawValue())); };
        g.onSelectionChanged = [this](BotSelection s) {
            log.push_back("selected " + std::string(s.rawValue()));
        };
        g.onGarage = [this] { log.push_back("garage"); };
        g.onLauncher = [this] { log.push_back("launcher"); };
        g.onQuit = [this] { log.push_back("quit"); };
        g.onResume = [this] { log.push_back("resume"); };
        g.onRematch = [this] { log.push_back("rematch"); };
        g.onWindowedChanged = [this](bool w) { log.push_back(w ? "windowed on" : "windowed off"); };
        g.onFinishChanged = [this](std::optional<std::string> id) {
            log.push_back("finish " + id.value_or("none"));
        };
        g.layoutSubtreeIfNeeded();
        return g;
    }

    // Adds the comparisons as 0 or 1. The roster acts as a radio group, so a result other than 1
    // means that a button was left on or none was marked.
    int onCount() const
    {
        int on = 0;
        for (const auto& button : garage->roster())
            on += button->state() == ControlState::on;
        return on;
    }

    // Null when the preview has no scene or holds no machine node under that name. The shared
    // pointer lets a test compare the node before and after a change.
    std::shared_ptr<BotNode> inspectionModel() const
    {
        auto scene = garage->inspectionPreview().scene();
        return scene ? scene->childNodeAs<BotNode>(GaragePreview::modelName) : nullptr;
    }

    fs::path folder;
    std::shared_ptr<GarageUI> garage;
    // One entry for each callback, in the order of the calls, with the argument after the name.
    std::vector<std::string> log;
};

} // namespace

TEST_F(Garage, OpensOnTheGarageScreen)
{
    GarageUI& g = make();
    EXPECT_EQ(g.screen(), GarageScreen::garage);
    EXPECT_TRUE(g.secondaryButton().isHidden());
    EXPECT_EQ(g.titleLabel().text(), "Select machine");
    EXPECT_EQ(g.primaryButton().title(), "READY MATCH →");
    EXPECT_EQ(g.primaryButton().keyEquivalent().key, "\r");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with "15 ".
    EXPECT_EQ(g.subtitleLabel().text().rfind("15 ", 0), 0u);
    EXPECT_EQ(g.launcherButton().keyEquivalent().key, "l");
    EXPECT_EQ(g.launcherButton().keyEquivalent().modifiers, platform::shell::commandModifier);
    EXPECT_FALSE(g.renderingEnabled());
    EXPECT_FALSE(g.appliedFinishID());
    EXPECT_EQ(g.modelNameLabel().text(), "KILNJAW");
    EXPECT_EQ(g.weaponNameLabel().text(), "GUARDED DRUM / BRAWLER");
    EXPECT_EQ(g.controlsLabel().text(), "W/S ↑↓  Drive     A/D ←→  Turn\n"
                                        "Mouse  Aim turn     Space  Start / stop weapon\n"
                                        "E  Machine special     Shift  Boost     Esc  Pause / resume");
    EXPECT_EQ(onCount(), 1);
    EXPECT_EQ(g.roster()[0]->state(), ControlState::on);
    ASSERT_EQ(g.roster().size(), 15u);
    EXPECT_EQ(g.roster()[9]->title(), "RIVET");
    // The tag is the machine's index in the roster, the same number that `selectPressed()` takes.
    EXPECT_EQ(g.roster()[9]->tag(), 9);
    EXPECT_EQ(g.roster()[9]->identifier(), "clanktide-select-rivet");
    EXPECT_NE(g.viewWithAccessibilityIdentifier("clanktide-select-rivet"), nullptr);
    for (const char* id : {"clanktide-garage-actions", "clanktide-garage-launcher",
                           "clanktide-garage-primary", "clanktide-garage-back", "clanktide-weapon-role",
                           "clanktide-specialty", "clanktide-apply-owned-finish"})
        EXPECT_NE(g.viewWithAccessibilityIdentifier(id), nullptr) << id;
    EXPECT_EQ(g.inspectionPreview().accessibility().label, "Selected machine, actual in-game metal geometry");
    EXPECT_EQ(g.inspectionPreview().toolTip(), "Drag to rotate the machine.");
    EXPECT_EQ(g.finishPreview().toolTip(), "Drag to rotate the machine.");
    // Opening with the default machine is not a selection by the player, so no callback may fire
    // for it.
    EXPECT_TRUE(log.empty());
}

TEST_F(Garage, PrimaryReadiesThenStartsAndBackReturnsScrolledUp)
{
    // A small window, so that the canvas is taller than the visible part and there is something to
    // scroll.
    GarageUI& g = make({640, 400});
    g.primaryPressed();
    EXPECT_EQ(log, (std::vector<std::string>{"ready kilnjaw"}));
    EXPECT_EQ(g.screen(), GarageScreen::ready);
    EXPECT_EQ(g.titleLabel().text(), "READY FOR CONTACT");
    EXPECT_EQ(g.primaryButton().title(), "START MATCH →");
    EXPECT_EQ(g.secondaryButton().title(), "CHANGE MACHINE");
    EXPECT_FALSE(g.secondaryButton().isHidden());
    // Starting a match leaves the garage on the ready screen; only the callback tells the owner to
    // move on.
    g.primaryPressed();
    EXPECT_EQ(log.back(), "start kilnjaw");
    EXPECT_EQ(g.screen(), GarageScreen::ready);

    // The ready screen has to be laid out before scrolling, because the offset depends on the
    // canvas height. The check after it proves that there was a position to reset.
    g.layoutSubtreeIfNeeded();
    g.scrollView().setVerticalOffset(60);
    ASSERT_GT(g.scrollView().verticalOffset(), 0);
    g.backPressed();
    EXPECT_EQ(log.back(), "garage");
    EXPECT_EQ(g.screen(), GarageScreen::garage);
    EXPECT_EQ(g.scrollView().verticalOffset(), 0);
    EXPECT_TRUE(g.secondaryButton().isHidden());
}

TEST_F(Garage, OtherScreensCallTheirOwnCallbacks)
{
    GarageUI& g = make();
    g.showPaused();
    g.primaryPressed();
    g.showResults("KNOCKOUT", "KILNJAW WINS");
    EXPECT_EQ(g.titleLabel().text(), "KNOCKOUT");
    g.primaryPressed();
    // Leaving the close-up with primary goes back to the garage without calling `onGarage`, which
    // is why the log below has no "garage" entry.
    g.showBotCloseup();
    EXPECT_EQ(g.titleLabel().text(), "KILNJAW");
    g.primaryPressed();
    EXPECT_EQ(g.screen(), GarageScreen::garage);
    g.launcherPressed();
    g.quitPressed();
    EXPECT_EQ(log, (std::vector<std::string>{"resume", "rematch", "launcher", "quit"}));
    // Launcher and quit leave the screen to the shell.
    EXPECT_EQ(g.screen(), GarageScreen::garage);
}

TEST_F(Garage, ActionControlsMoveBetweenStripAndCanvas)
{
    GarageUI& g = make();
    const View* strip = &g.actionStrip();
    const View* canvas = &g.canvas();
    struct Row {
        // Lambdas without captures convert to plain function pointers, which lets one table drive
        // all six screens.
        void (*show)(GarageUI&);
        bool inStrip;
    } rows[] = {
        {[](GarageUI& x) { x.showGarage(); }, true},  {[](GarageUI& x) { x.showReady(); }, true},
        {[](GarageUI& x) { x.showPaused(); }, false}, {[](GarageUI& x) { x.showResults("T", "D"); }, false},
        {[](GarageUI& x) { x.showStore(); }, false},  {[](GarageUI& x) { x.showBotCloseup(); }, false}};
    for (const Row& row : rows) {
        row.show(g);
        // The parent views are read after a layout pass, so each row judges the finished
        // arrangement for its screen.
        g.layoutSubtreeIfNeeded();
        const View* container = row.inStrip ? strip : canvas;
        EXPECT_EQ(g.primaryButton().superview(), container) << int(g.screen());
        EXPECT_EQ(g.quitButton().superview(), container) << int(g.screen());
        EXPECT_EQ(g.windowedCheckBox().superview(), container) << int(g.screen());
        EXPECT_EQ(g.actionStrip().isHidden(), !row.inStrip) << int(g.screen());
        // The launcher button stays in the strip and so disappears with it, while the other action
        // buttons move over to the canvas.
        EXPECT_EQ(g.launcherButton().superview(), strip);
        EXPECT_DOUBLE_EQ(g.primaryButton().font().size(), row.inStrip ? 16 : 17);
        EXPECT_DOUBLE_EQ(g.quitButton().font().size(), row.inStrip ? 14 : 17);
        EXPECT_EQ(g.windowedCheckBox().isHidden(),
                  !(g.screen() == GarageScreen::garage || g.screen() == GarageScreen::paused));
        EXPECT_EQ(g.roster()[0]->isHidden(), g.screen() != GarageScreen::garage);
        EXPECT_EQ(g.statsLabel().isHidden(), g.screen() == GarageScreen::store);
        EXPECT_EQ(g.finishPicker().isHidden(), g.screen() != GarageScreen::store);
        // Moving the button to another parent must not lose its Return key.
        EXPECT_EQ(g.primaryButton().keyEquivalent().key, "\r");
    }
}

TEST_F(Garage, RosterPicksOnlyOnTheGarageScreen)
{
    GarageUI& g = make();
    g.showReady();
    // Selecting is ignored away from the garage screen, so a match that is ready keeps its
    // machine.
    g.selectPressed(9);
    EXPECT_EQ(g.selection(), BotSelection::kilnjaw);
    g.showGarage();
    // Valid indexes run from 0 to 14: these are one below, one above and far outside. None of them
    // may change the selection or fire a callback.
    for (int bad : {-1, 15, 99})
        g.selectPressed(bad);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g.selection(), BotSelection::kilnjaw);

    g.selectPressed(9);
    EXPECT_EQ(log, (std::vector<std::string>{"selected rivet"}));
    // Read through newly opened preferences, so this shows the saved value and not the garage's
    // own copy.
    EXPECT_EQ(PlayerPreferences(defaults()).selectedBot().rawValue(), "rivet");
    EXPECT_EQ(onCount(), 1);
    EXPECT_EQ(g.roster()[9]->state(), ControlState::on);
    EXPECT_EQ(g.roster()[9]->contentTintColor(), PitTheme::orange());
    EXPECT_EQ(g.roster()[0]->contentTintColor(), BroadcastStyle::cream());
    EXPECT_EQ(g.modelNameLabel().text(), "RIVET");
    EXPECT_EQ(g.weaponNameLabel().text(), "FRONT BEATER / FEED BURNER");
    EXPECT_NE(g.statsLabel().text().find("4.48 HP"), std::string::npos);
    EXPECT_NE(g.statsLabel().text().find("0.30 s"), std::string::npos);
    EXPECT_NE(g.statsLabel().text().find("DRIVE Fast  352 pt/s"), std::string::npos);
    ASSERT_TRUE(inspectionModel());
    EXPECT_EQ(inspectionModel()->kind(), BotKind::rivet);
    EXPECT_DOUBLE_EQ(inspectionModel()->detail(), 3);

    // The same machine again keeps its preview node.
    auto node = inspectionModel();
    // Showing the garage again with the same machine must keep the very node, and with it any
    // rotation the player gave it.
    g.showGarage();
    EXPECT_EQ(inspectionModel(), node);
}

TEST_F(Garage, ASavedIdThatIsNoMachineActsAsKilnjaw)
{
    auto stored = defaults();
    // Stored before `make()`, because the garage reads its preferences as it is built. The unknown
    // id falls back to KILNJAW everywhere: in the labels, the roster, the preview and the
    // callbacks' arguments.
    stored.set("selectedBot", std::string("hovercraft"));
    GarageUI& g = make();
    EXPECT_EQ(g.modelNameLabel().text(), "KILNJAW");
    EXPECT_EQ(g.roster()[0]->state(), ControlState::on);
    ASSERT_TRUE(inspectionModel());
    EXPECT_EQ(inspectionModel()->kind(), BotKind::kilnjaw);
    g.primaryPressed();
    EXPECT_EQ(g.subtitleLabel().text(), "KILNJAW vs VORKA BOT / 120 SECOND MATCH");
    g.primaryPressed();
    EXPECT_EQ(log, (std::vector<std::string>{"ready kilnjaw", "start kilnjaw"}));
}

TEST_F(Garage, UnsetCallbacksAreSkippedButTheGarageStillMoves)
{
    GarageUI& g = make();
    // Clears the handlers that `make()` installed. The log must then stay empty while screens,
    // selection and finish still change.
    g.onReady = nullptr;
    g.onGarage = nullptr;
    g.onSelectionChanged = nullptr;
    g.onFinishChanged = nullptr;
    g.primaryPressed();
    EXPECT_EQ(g.screen(), GarageScreen::ready);
    g.backPressed();
    EXPECT_EQ(g.screen(), GarageScreen::garage);
    g.selectPressed(2);
    EXPECT_EQ(g.selection(), BotSelection::keel);
    g.showStore();
    g.applyFinishPressed();
    // Nothing was saved, so the bay had the first finish picked, and that is the one applied.
    EXPECT_EQ(g.appliedFinishID(), "tempered-cobalt");
    EXPECT_TRUE(log.empty());
}

TEST_F(Garage, WindowedChoiceIsSavedOnlyByTheCheckBox)
{
    auto stored = defaults();
    stored.set("windowed", true);
    GarageUI& g = make();
    EXPECT_EQ(g.windowedCheckBox().state(), ControlState::on);
    // The owner reports the window's mode this way. The check box follows, but the call neither
    // fires the callback nor counts as the player's choice.
    g.setArenaWindowMode(ArenaWindowMode::overlay);
    EXPECT_EQ(g.windowedCheckBox().state(), ControlState::off);
    g.setArenaWindowMode(ArenaWindowMode::windowed);
    EXPECT_EQ(g.windowedCheckBox().state(), ControlState::on);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(PlayerPreferences(defaults()).windowed());

    // A real click goes through the control's own action, and only that path both saves the choice
    // and reports it.
    g.windowedCheckBox().performClick();
    EXPECT_EQ(log, (std::vector<std::string>{"windowed off"}));
    EXPECT_FALSE(PlayerPreferences(defaults()).windowed());
}

TEST_F(Garage, PreviewsRunByScreenAndRenderingSwitch)
{
    GarageUI& g = make();
    struct Row {
        void (*show)(GarageUI&);
        bool store;
    } rows[] = {
        {[](GarageUI& x) { x.showGarage(); }, false}, {[](GarageUI& x) { x.showReady(); }, false},
        {[](GarageUI& x) { x.showPaused(); }, false}, {[](GarageUI& x) { x.showResults("", ""); }, false},
        {[](GarageUI& x) { x.showStore(); }, true},   {[](GarageUI& x) { x.showBotCloseup(); }, false}};
    // Runs all four switch combinations over six screens. Whether a preview runs depends on the
    // rendering switch and the screen: the finish preview in the store, the inspection preview
    // everywhere else. Drawing on demand does not alter that; it only keeps the views from
    // stepping.
    for (bool enabled : {true, false})
        for (bool onDemand : {true, false}) {
            g.setPreviewsDrawOnDemand(onDemand);
            g.setRenderingEnabled(enabled);
            for (const Row& row : rows) {
                row.show(g);
                EXPECT_EQ(g.inspectionPreviewRuns(), enabled && !row.store) << int(g.screen());
                EXPECT_EQ(g.finishPreviewRuns(), enabled && row.store) << int(g.screen());
                // On demand a preview view never steps; otherwise it steps while it runs.
                EXPECT_EQ(g.inspectionPreview().isPaused(), onDemand || !g.inspectionPreviewRuns());
                EXPECT_EQ(g.finishPreview().isPaused(), onDemand || !g.finishPreviewRuns());
            }
        }
    // The scenes themselves never run.
    EXPECT_TRUE(g.inspectionPreview().scene()->isPaused());
    EXPECT_TRUE(g.finishPreview().scene()->isPaused());
}

// --- Previews ----------------------------------------------------------------------------------

TEST(GaragePreviewFit, CentresWithAMarginAndNeverEnlarges)
{
    // The scale is the smaller of (view - 48) / box for the two axes, and never above 1. For the
    // second row that is min(582.4 / 800, 234 / 300) = 0.728. A view of 30 points has no room for
    // two margins of 24, so 1 point is used instead, giving 1 / 20.
    struct Row {
        Rect box;
        Size view;
        double scale;
    } rows[] = {
        {{-50, -30, 100, 60}, {630.4, 282}, 1},              // small: drawn as it is
        {{-400, -200, 800, 300}, {630.4, 282}, 582.4 / 800}, // wider than the view
        {{0, 0, 300, 500}, {630.4, 282}, 234.0 / 500},       // tall, off centre
        {{-10, -10, 20, 20}, {30, 30}, 1.0 / 20},            // no room for the margin: 1 point
    };
    for (const Row& row : rows) {
        auto fit = GaragePreview::fit(row.box, row.view);
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->scale, row.scale, 1e-9);
        EXPECT_LE(fit->scale, 1);
        // Maps the box's centre through scale and position, which must land in the middle of the
        // view even for a box that is off centre. The third box has its centre at (150, 250) and
        // scale 0.468, so its position is (245, 24).
        const double midX = fit->position.x + row.box.midX() * fit->scale;
        const double midY = fit->position.y + row.box.midY() * fit->scale;
        EXPECT_NEAR(midX, row.view.width / 2, 1e-9);
        EXPECT_NEAR(midY, row.view.height / 2, 1e-9);
        // The margin is checked only where the view can hold it, which leaves out the 30-point
        // row.
        if (row.view.width > 60) {
            EXPECT_GE(fit->position.x + row.box.minX() * fit->scale, 24 - 1e-9);
            EXPECT_GE(fit->position.y + row.box.minY() * fit->scale, 24 - 1e-9);
        }
    }
    // A box without area cannot be scaled to fit, so no result is given instead of a division by
    // zero.
    EXPECT_FALSE(GaragePreview::fit({0, 0, 0, 10}, {100, 100}));
    EXPECT_FALSE(GaragePreview::fit(Rect::null(), {100, 100}));
}

TEST_F(Garage, APreviewOfOnePointKeepsItsSceneAndGrowingRebuildsTheStageOnce)
{
    GarageUI& g = make();
    SceneView& view = g.inspectionPreview();
    const int before = g.stageBuilds(view);
    auto scene = view.scene();
    ASSERT_TRUE(scene);
    const Size sceneSize = scene->size();

    // A view can be one point in size before it has been laid out. Building for that size would be
    // wasted work, so the scene, its size and its stage must be left alone.
    view.setFrame({24, 352, 1, 1});
    g.layoutPreview(view);
    EXPECT_EQ(view.scene(), scene);
    EXPECT_EQ(scene->size(), sceneSize);
    EXPECT_EQ(g.stageBuilds(view), before);

    view.setFrame({24, 352, 400, 200});
    g.layoutPreview(view);
    // The second call has the same size and must not build again, so the count rises by exactly
    // one.
    g.layoutPreview(view);
    EXPECT_EQ(g.stageBuilds(view), before + 1);
    EXPECT_EQ(scene->size(), (Size{400, 200}));
    EXPECT_TRUE(scene->childNode(GaragePreview::stageName));
}

TEST_F(Garage, WithoutTheBayTheStageIsTheFallbackPlate)
{
    // Images are cached, so the cache is emptied first; otherwise the finder below, which finds
    // nothing, might not be asked at all.
    MachineCard::forgetImages();
    MachineCard::setResourceFinder(
        [](std::string_view, std::string_view, std::string_view) { return std::optional<fs::path>(); });
    GarageUI& g = make();
    auto stage = g.inspectionPreview().scene()->childNode(GaragePreview::stageName);
    // The finder and the cache are shared by the whole process. They are restored before the first
    // assertion, as a failing one leaves the test at once and would leave later tests without
    // images.
    MachineCard::setResourceFinder(nullptr);
    MachineCard::forgetImages();
    ASSERT_TRUE(stage);
    EXPECT_DOUBLE_EQ(stage->zPosition(), -1);
    const Size size = g.inspectionPreview().bounds().size;
    ASSERT_EQ(stage->children().size(), 5u);
    auto* plate = stage->children()[0]->as<platform::scene::ShapeNode>();
    ASSERT_TRUE(plate);
    const Rect box = plate->path().boundingBox();
    // The plate is sized as a share of the view: for 630.4 by 282 points it measures about 516.9
    // by 222.8.
    EXPECT_NEAR(box.width(), 0.82 * size.width, 1e-6);
    EXPECT_NEAR(box.height(), 0.79 * size.height, 1e-6);
    EXPECT_NEAR(box.midX(), size.width / 2, 1e-6);
    auto* bolt = stage->children()[1]->as<platform::scene::ShapeNode>();
    ASSERT_TRUE(bolt);
    EXPECT_NEAR(bolt->path().boundingBox().midX(), 0.12 * size.width, 1e-6);
    EXPECT_NEAR(bolt->path().boundingBox().width(), 4.4, 1e-6);
    // No rig here: the machine is fitted by its drawn frame, centred, shadow right of and below it.
    auto model = inspectionModel();
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->rig3D());
    const Rect frame = model->accumulatedFrame();
    EXPECT_NEAR(frame.midX(), size.width / 2, 1e-6);
    EXPECT_NEAR(frame.midY(), size.height / 2, 1e-6);
    EXPECT_LE(model->xScale(), 1);
    auto shadow = g.inspectionPreview().scene()->childNode(GaragePreview::shadowName);
    ASSERT_TRUE(shadow);
    // The shadow's offset is scaled with the machine, so it keeps its proportion when the machine
    // is shrunk to fit: at a scale of 0.5 it would be (4, -5). The scene's y axis points up, hence
    // the minus for below.
    EXPECT_NEAR(shadow->position().x - model->position().x, 8 * model->xScale(), 1e-9);
    EXPECT_NEAR(shadow->position().y - model->position().y, -10 * model->xScale(), 1e-9);
    EXPECT_DOUBLE_EQ(shadow->xScale(), model->xScale());
}

TEST_F(Garage, DraggingTurnsTheMachineClockwise)
{
    GarageUI& g = make();
    auto model = inspectionModel();
    ASSERT_TRUE(model);
    EXPECT_DOUBLE_EQ(model->zRotation(), 2.58);
    ASSERT_EQ(g.inspectionPreview().gestureRecognizers().size(), 1u);
    // The gesture is fed directly, so no window or event routing is needed to turn the machine.
    platform::shell::PanGesture& pan = *g.inspectionPreview().gestureRecognizers()[0];
    EXPECT_EQ(pan.view(), &g.inspectionPreview());
    pan.pointerDown({300, 300});
    pan.pointerDragged({400, 300});
    // A drag of 100 points to the right turns it by 1.4 radians, or 0.014 for each point. The
    // angle falls because positive rotation is counterclockwise.
    EXPECT_NEAR(model->zRotation(), 2.58 - 1.4, 1e-9);
    // The translation was taken up: holding still turns nothing more.
    pan.pointerDragged({400, 300});
    EXPECT_NEAR(model->zRotation(), 2.58 - 1.4, 1e-9);
    pan.pointerUp({400, 300});
}

// --- Finishing bay -----------------------------------------------------------------------------

namespace {
// A finish is a child node of the machine's surface layer, so its presence there is the evidence
// that it was painted. A missing machine or a missing layer counts as not wearing one.
bool wearsFinish(const std::shared_ptr<BotNode>& bot)
{
    SurfaceRig* layer = bot ? BotSurfaceArt::surfaceLayer(*bot) : nullptr;
    return layer && layer->childNode("owned-finish");
}
} // namespace

TEST_F(Garage, FirstOpeningWithNothingSavedPicksTheFirstFinish)
{
    GarageUI& g = make();
    g.showStore();
    EXPECT_EQ(g.screen(), GarageScreen::store);
    EXPECT_EQ(g.titleLabel().text(), "THE FINISHING BAY");
    EXPECT_TRUE(g.primaryButton().isHidden());
    EXPECT_EQ(g.secondaryButton().title(), "BACK TO GARAGE");
    EXPECT_EQ(g.finishPicker().selectedTitle(), "Tempered Cobalt");
    EXPECT_EQ(g.finishPicker().numberOfItems(), 3);
    EXPECT_TRUE(g.applyFinishButton().isEnabled());
    ASSERT_TRUE(g.finishBot());
    EXPECT_EQ(g.finishBot()->kind(), BotKind::kilnjaw);
    EXPECT_DOUBLE_EQ(g.finishBot()->detail(), 2.7);
    // The machine in the bay is only for show, so it must not take part in physics.
    EXPECT_FALSE(g.finishBot()->physicsBody());
    // The first finish is picked in the list but not painted: only the apply button changes the
    // machine and fires the callback.
    EXPECT_FALSE(wearsFinish(g.finishBot()));
    EXPECT_FALSE(g.appliedFinishID());
    EXPECT_TRUE(log.empty());
}

TEST_F(Garage, ASavedFinishIsPreselectedButNotApplied)
{
    PlayerPreferences(defaults()).setPreferredFinishID("furnace-copper");
    GarageUI& g = make();
    g.showStore();
    EXPECT_EQ(g.finishPicker().selectedTitle(), "Furnace Copper");
    EXPECT_FALSE(g.appliedFinishID());
    EXPECT_FALSE(wearsFinish(g.finishBot()));
    EXPECT_TRUE(log.empty());

    // A saved id that is no finish preselects the first name.
    PlayerPreferences(defaults()).setPreferredFinishID("gold-leaf");
    // Replaces the garage, so the reference `g` must not be used from here on.
    GarageUI& h = make();
    h.showStore();
    EXPECT_EQ(h.finishPicker().selectedTitle(), "Tempered Cobalt");
}

TEST_F(Garage, APickedFinishOutlivesLeavingTheBayWithoutApplying)
{
    PlayerPreferences(defaults()).setPreferredFinishID("furnace-copper");
    GarageUI& g = make();
    g.showStore();
    // The pick lives in the picker alone. The saved finish is used for the first opening, and
    // coming back must not put it over a newer pick, nor may leaving the bay save that pick.
    g.finishPicker().selectItem("Blackened Steel");
    g.backPressed();
    EXPECT_EQ(log, (std::vector<std::string>{"garage"}));
    g.storePressed();
    EXPECT_EQ(g.finishPicker().selectedTitle(), "Blackened Steel");
    EXPECT_EQ(PlayerPreferences(defaults()).preferredFinishID(), "furnace-copper");
    EXPECT_FALSE(g.appliedFinishID());
}

TEST_F(Garage, ApplyingSavesPaintsAndCallsBackEveryTime)
{
    GarageUI& g = make();
    g.showStore();
    g.finishPicker().selectItem("Blackened Steel");
    // The second press changes nothing, yet it must call back again; the log's length equals the
    // number of presses.
    for (int press = 1; press <= 2; ++press) {
        g.applyFinishPressed();
        EXPECT_EQ(PlayerPreferences(defaults()).preferredFinishID(), "blackened-steel");
        EXPECT_EQ(g.appliedFinishID(), "blackened-steel");
        EXPECT_TRUE(wearsFinish(g.finishBot()));
        EXPECT_EQ(log.size(), std::size_t(press));
        EXPECT_EQ(log.back(), "finish blackened-steel");
    }

    // With nothing picked the finish comes off; the saved choice stays.
    g.finishPicker().removeAllItems();
    g.applyFinishPressed();
    EXPECT_EQ(log.back(), "finish none");
    EXPECT_FALSE(g.appliedFinishID());
    EXPECT_FALSE(wearsFinish(g.finishBot()));
    EXPECT_EQ(PlayerPreferences(defaults()).preferredFinishID(), "blackened-steel");
}

TEST_F(Garage, TheBayRebuildsForAnotherMachineAndKeepsTheSameOne)
{
    GarageUI& g = make();
    g.showStore();
    // Applies the first finish, so that the machine built later in this test has one to carry
    // over.
    g.applyFinishPressed();
    const auto first = g.finishBot();
    // An angle the garage does not set by itself: finding it again shows that the node was kept
    // and not rebuilt at the starting 2.58.
    first->setZRotation(1.0);

    g.backPressed();
    g.showStore();
    EXPECT_EQ(g.finishBot(), first);
    EXPECT_DOUBLE_EQ(g.finishBot()->zRotation(), 1.0);

    g.backPressed();
    g.selectPressed(4);
    g.showStore();
    // `first` still holds the old node, so a new one cannot reuse its address and the comparison
    // can be relied on. The new machine starts at the default angle and wears the finish applied
    // to the previous one.
    ASSERT_NE(g.finishBot(), first);
    EXPECT_EQ(g.finishBot()->kind(), BotKind::wedge);
    EXPECT_DOUBLE_EQ(g.finishBot()->zRotation(), 2.58);
    EXPECT_TRUE(wearsFinish(g.finishBot()));
    // The scene must hold the same node that `finishBot()` returns, or later painting would go to
    // a machine nobody sees.
    EXPECT_EQ(g.finishPreview().scene()->childNode(GaragePreview::modelName), g.finishBot());
}
