/*
 * Drives the launcher panel in an on-screen window with made-up mouse and key events, then checks
 * the selection, focus, help popover and started programs that follow. A click enters through the
 * window's sendEvent, the panel answers through a callback, and for a machine the PanelWindow
 * handler stores the choice and shows the panel again. The tests call shoot() before they click,
 * so the window is up before view positions are read. Programs run outside the test process, so
 * their effects are read from files that pump waits for.
 */
#include "Clanktide/Launcher/LauncherDisplayTesting.hpp"
#include "Clanktide/Launcher/PitInk.hpp"
#include "Platform/Shell/KeyCodes.hpp"
#include "Platform/Shell/MainQueue.hpp"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace clanktide;
using launcher_display::PanelWindow;
using launcher_display::pump;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;
using platform::shell::Event;
using platform::shell::EventType;
namespace KeyCode = platform::shell::KeyCode;
namespace fs = std::filesystem;

namespace {

// The type is stored twice because the event and its mouse record both carry one. The point is in
// window coordinates.
Event mouse(EventType type, Point at)
{
    Event e;
    e.type = type;
    e.mouse.type = type;
    e.mouse.locationInWindow = at;
    return e;
}

// Modifiers go into the key record as well as the event, since navigate receives just the key
// record and would otherwise miss them.
Event key(std::uint16_t code, platform::shell::ModifierFlags modifiers = 0, std::string characters = "")
{
    Event e;
    e.type = EventType::keyDown;
    e.modifierFlags = modifiers;
    e.key.keyCode = code;
    e.key.modifierFlags = modifiers;
    e.key.characters = std::move(characters);
    return e;
}

// A null target converts to window coordinates, which is what mouse() expects.
Point centreInWindow(const platform::shell::View& view)
{
    Rect r = view.convertRectTo(view.bounds(), nullptr);
    return {r.midX(), r.midY()};
}

// The window gets a point and has to find the view itself, so the view must already be laid out
// and uncovered. Down and up share one point, so the press ends where it began.
void click(PanelWindow& w, const platform::shell::View& view)
{
    Point at = centreInWindow(view);
    w.window->sendEvent(mouse(EventType::leftMouseDown, at));
    w.window->sendEvent(mouse(EventType::leftMouseUp, at));
}

// The controls window offers keys to the panel before anything else, as the game's does.
void routeKeysThroughNavigate(PanelWindow& w)
{
    // Passes navigate's answer back: true means the panel used the key, false lets it go on to the
    // focused view.
    w.window->onWillDispatch = [&w](const Event& e) {
        return e.type == EventType::keyDown && w.panel->navigate(e.key);
    };
}

std::string readAll(const fs::path& path)
{
    // A file that can't be opened reads as an empty string, so callers can poll for content
    // without a separate error path.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeScript(const fs::path& path, const std::string& body, mode_t mode)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete before its mode is set and before anything runs it. Setting the mode afterwards
    // also keeps the umask from trimming it.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), mode);
}

// The process id keeps parallel runs apart, and clearing the folder first drops leftovers from an
// older process that had the same id. The caller removes the folder when done.
fs::path scratch(const std::string& name)
{
    fs::path folder =
        fs::temp_directory_path() / ("clanktide-launcher-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

TEST(LauncherWindow, ClicksCallBackWithTheirValues)
{
    PanelWindow w(960, 602);
    w.shoot();
    const auto& all = BotSelection::allCases();
    // Tile i stands for all[i]. The chosen() check covers the way back too: it turns true after
    // the callback has stored the machine and pushed it into the panel.
    for (std::size_t i = 0; i < all.size(); ++i) {
        click(w, *w.panel->tiles()[i]);
        EXPECT_EQ(w.controller.selection, all[i]) << i;
        EXPECT_TRUE(w.panel->tiles()[i]->chosen());
        EXPECT_EQ(w.panel->tiles()[i]->accessibility().value, "1");
    }

    std::vector<bool> circuits;
    w.panel->onCircuit = [&](bool circuit) { circuits.push_back(circuit); };
    // The second format is clicked first, so the expected list is true, then false.
    click(w, *w.panel->formatButtons()[1]);
    click(w, *w.panel->formatButtons()[0]);
    EXPECT_EQ(circuits, (std::vector<bool>{true, false}));

    std::vector<std::pair<ArenaWindowMode, bool>> modes;
    // Three chips share two modes: the first two both report overlay and differ in the clear flag,
    // and the third reports windowed with the flag off.
    w.panel->onMode = [&](ArenaWindowMode mode, bool clear) { modes.emplace_back(mode, clear); };
    for (const auto& chip : w.panel->modeButtons())
        click(w, *chip);
    EXPECT_EQ(modes, (std::vector<std::pair<ArenaWindowMode, bool>>{{ArenaWindowMode::overlay, false},
                                                                    {ArenaWindowMode::overlay, true},
                                                                    {ArenaWindowMode::windowed, false}}));

    int primary = 0, secondary = 0, quit = 0, vorka = 0;
    w.panel->onPrimary = [&] { ++primary; };
    w.panel->onSecondary = [&] { ++secondary; };
    w.panel->onQuit = [&] { ++quit; };
    w.panel->onVorka = [&] { ++vorka; };
    click(w, w.panel->secondaryButton());
    click(w, w.panel->quitButton());
    click(w, w.panel->vorkaButton());
    // Return goes to the window, not to the button, so this depends on the fight button's key
    // equivalent rather than on focus.
    w.window->sendEvent(key(KeyCode::returnKey, 0, "\r"));
    EXPECT_EQ(primary, 1) << "Return presses the fight button";
    w.window->sendEvent(key(KeyCode::returnKey, platform::shell::shiftModifier, "\r"));
    EXPECT_EQ(primary, 1) << "only without modifiers";
    EXPECT_EQ(secondary + quit + vorka, 3);

    // A tag outside the roster does nothing.
    BotSelection before = w.controller.selection;
    // Tags run from 0 to 14 for the fifteen machines, so 15 and -1 are the nearest values outside
    // on either side.
    w.panel->pick(15);
    w.panel->pick(-1);
    EXPECT_EQ(w.controller.selection, before);

    for (const char* id :
         {"clanktide-quick-controls", "clanktide-primary", "clanktide-secondary", "clanktide-quit",
          "clanktide-match-summary", "machine-kilnjaw", "machine-razorwake"})
        EXPECT_NE(w.window->viewWithAccessibilityIdentifier(id), nullptr) << id;
}

TEST(LauncherWindow, ArrowsMoveTheSelectionBeforeAnyButton)
{
    PanelWindow w(960, 602);
    routeKeysThroughNavigate(w);
    w.shoot();
    const auto& all = BotSelection::allCases();
    // Focus on a chip: the arrows still reach the roster first.
    ASSERT_TRUE(w.window->makeFirstResponder(w.panel->formatButtons()[0].get()));

    // The steps run in order, each from where the last one ended. With three tiles to a row, down
    // adds 3 and up takes 3 away: 0, 0, 1, 4, 1, and then the four arrows with a modifier leave it
    // at 1.
    struct Step {
        std::uint16_t code;
        platform::shell::ModifierFlags modifiers;
        int expected;
    } steps[] = {
        {KeyCode::leftArrow, 0, 0}, // first machine: used, no change
        {KeyCode::rightArrow, 0, 1},
        {KeyCode::downArrow, 0, 4},
        {KeyCode::upArrow, 0, 1},
        {KeyCode::rightArrow, platform::shell::commandModifier, 1}, // Ctrl goes on to the menus
        {KeyCode::rightArrow, platform::shell::shiftModifier, 1},
        {KeyCode::rightArrow, platform::shell::optionModifier, 1},
        {KeyCode::rightArrow, platform::shell::controlModifier, 1},
    };
    for (const Step& s : steps) {
        w.window->sendEvent(key(s.code, s.modifiers));
        EXPECT_EQ(w.controller.selection, all[std::size_t(s.expected)]) << s.code << "/" << s.modifiers;
    }
    EXPECT_EQ(w.window->firstResponder(), w.panel->tiles()[1].get()) << "the chosen tile takes focus";

    // From 1, four downs give 4, 7, 10 and 13. A fifth would need 16, beyond the last index of 14.
    for (int i = 0; i < 4; ++i)
        w.window->sendEvent(key(KeyCode::downArrow));
    EXPECT_EQ(w.controller.selection, all[13]) << "the last row stops the down arrow";
    // At the edge the arrow still counts as used although the selection stays, so it doesn't fall
    // through to another view.
    EXPECT_TRUE(w.panel->navigate(key(KeyCode::downArrow).key));
    EXPECT_FALSE(w.panel->navigate(key(KeyCode::tab).key)) << "other keys pass";
    EXPECT_FALSE(w.panel->navigate(key(999).key));

    // Tab leaves the roster: unchosen tiles never take focus.
    for (int i = 0; i < 30; ++i) {
        w.window->selectNextKeyView();
        // The cast gives null when the focus is on something other than a PitButton, and those
        // steps are passed over.
        auto* focused = dynamic_cast<PitButton*>(w.window->firstResponder());
        if (focused && focused->style() == PitButton::Style::tile) {
            EXPECT_TRUE(focused->chosen());
        }
    }
    // Machine 13 is chosen by now, so tile 0 must refuse focus even when asked directly, not just
    // when tabbing.
    EXPECT_FALSE(w.window->makeFirstResponder(w.panel->tiles()[0].get()));
}

TEST(LauncherWindow, ArrowsAreLeftAloneOutsideTheRoster)
{
    PanelWindow w(960, 602);
    w.shoot();
    auto arrow = key(KeyCode::rightArrow).key;
    w.controller.phase = OverlayPhase::paused;
    // The panel knows the phase from show alone, so changing the controller's field has no effect
    // until it is pushed.
    w.push();
    EXPECT_FALSE(w.panel->navigate(arrow));
    w.controller.phase = OverlayPhase::garage;
    w.push();
    EXPECT_FALSE(w.panel->navigate(arrow));
    w.controller.phase = OverlayPhase::launcher;
    w.push();
    // The phase is back to launcher here, so hiding the panel is the one thing that can turn the
    // arrow away.
    w.panel->setHidden(true);
    EXPECT_FALSE(w.panel->navigate(arrow));
    w.panel->setHidden(false);
    w.panel->openHelp();
    EXPECT_FALSE(w.panel->navigate(arrow)) << "not while the key help is open";
    // openHelp works as a toggle: this second call closes the help, which the accepted arrow below
    // relies on.
    w.panel->openHelp();

    // Without a controller the key is still used, and nothing breaks.
    w.panel->onSelection = nullptr;
    EXPECT_TRUE(w.panel->navigate(arrow));
    // The panel reports a pick but doesn't apply it. With nobody to answer, the selection stays on
    // the first machine.
    EXPECT_EQ(w.panel->selection(), BotSelection::kilnjaw);
}

TEST(LauncherWindow, HoverLightsATileOnlyInTheKeyWindow)
{
    PanelWindow w(960, 602);
    w.shoot();
    PitButton& tile = *w.panel->tiles()[3];
    Color before = tile.look().fill;
    // The window system hands over key state asynchronously, so the test waits for it before
    // relying on hover.
    ASSERT_TRUE(pump([&] { return w.window->isKeyWindow(); }));
    w.window->sendEvent(mouse(EventType::mouseMoved, centreInWindow(tile)));
    EXPECT_TRUE(tile.hover());
    EXPECT_NE(tile.look().fill, before);
    // The roster starts 22 points from the left edge, so x = 5 is off the tiles.
    w.window->sendEvent(mouse(EventType::mouseMoved, {5, 5}));
    EXPECT_FALSE(tile.hover());

    platform::shell::Window other({700, 100, 100, 100});
    other.makeKeyAndOrderFront();
    if (!pump([&] { return !w.window->isKeyWindow(); }, 1500))
        GTEST_SKIP() << "no window manager to move the focus";
    // This is the same point that lit the tile before, so the lost key state is what makes the
    // difference.
    w.window->sendEvent(mouse(EventType::mouseMoved, centreInWindow(tile)));
    EXPECT_FALSE(tile.hover());
}

TEST(LauncherWindow, ControlsOpensTheHelpUnderTheButton)
{
    PanelWindow w(960, 602);
    w.shoot();
    click(w, w.panel->controlsButton());
    ASSERT_TRUE(pump([&] { return w.panel->isHelpShown(); }));
    // The popover's frame is on the screen while the button's rectangle is in the window, so the
    // content origin is added before they are compared. Here y grows upwards: maxY is the help's
    // top edge and minY the button's bottom edge.
    Rect help = w.panel->popover().window()->frame();
    Rect button = w.panel->controlsButton().convertRectTo(w.panel->controlsButton().bounds(), nullptr);
    Rect content = w.window->contentRect();
    EXPECT_LE(help.maxY(), content.minY() + button.minY() + 0.5) << "below the button";
    EXPECT_NEAR(help.midX(), content.minX() + button.midX(), 1);
    EXPECT_EQ(help.size, (platform::geometry::Size{304, 282}));
    click(w, w.panel->controlsButton());
    EXPECT_TRUE(pump([&] { return !w.panel->isHelpShown(); }));
}

TEST(LauncherWindow, CrossplayOpensTheDownloadPageWithoutTheCompanion)
{
    fs::path bin = scratch("opener");
    // The fake xdg-open writes its first argument to this file, which shows the address the panel
    // asked for without starting a browser.
    fs::path seen = bin / "seen";
    writeScript(bin / "xdg-open", "printf '%s' \"$1\" > '" + seen.string() + "'", 0755);
    // Kept so that PATH can be put back at the end. The checks in this test are EXPECT, not
    // ASSERT, so a failed one still reaches that cleanup.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    PanelWindow w(960, 602);
    Companion companion = Companion::desktop();
    // This folder holds no companion program, which sends the panel to the download page. The
    // lambda owns a copy of the path and doesn't depend on the local variable.
    companion.executableFolder = [bin] { return bin; };
    w.panel->setCompanion(companion);
    w.shoot();
    click(w, w.panel->onlineButton());
    // The shell creates the file before printf fills it, so existence alone could be seen too
    // early.
    EXPECT_TRUE(pump([&] { return fs::exists(seen) && !readAll(seen).empty(); }, 5000));
    EXPECT_EQ(readAll(seen), Companion::downloadPage());
    EXPECT_TRUE(Companion::downloadPage().ends_with("/#downloads"));
    ::setenv("PATH", path.c_str(), 1);
    fs::remove_all(bin);
}

TEST(LauncherWindow, CrossplayStartsTheCompanionOrSaysWhyNot)
{
    fs::path folder = scratch("companion");
    fs::path started = folder / "started";
    fs::path program = folder / Companion::relativePath;
    writeScript(program, "touch '" + started.string() + "'", 0755);

    PanelWindow w(960, 602);
    Companion companion = Companion::desktop();
    companion.executableFolder = [folder] { return folder; };
    w.panel->setCompanion(companion);
    w.shoot();
    click(w, w.panel->onlineButton());
    // Existence is enough here because touch writes no content to wait for.
    EXPECT_TRUE(pump([&] { return fs::exists(started); }, 5000)) << "the companion ran";

    // Not executable, then a folder: each time an error alert, dismissed here by a timer.
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0) {
            ::chmod(program.c_str(), 0644);
        } else {
            // A folder normally has its execute bits set, so this variant fails if the launcher
            // looks at existence and permission alone.
            fs::remove(program);
            fs::create_directories(program);
        }
        std::string shown;
        // Must be running before openCrossplay, because a modal alert can hold that call until it
        // is closed. It reads the text first and then accepts the box.
        auto watcher = platform::shell::Timer::repeating(0.05, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text().toStdString();
                box->accept();
            }
        });
        w.panel->openCrossplay();
        EXPECT_TRUE(pump([&] { return !shown.empty(); }, 5000)) << variant;
        EXPECT_NE(shown.find(program.string()), std::string::npos) << shown;
    }
    fs::remove_all(folder);
}
