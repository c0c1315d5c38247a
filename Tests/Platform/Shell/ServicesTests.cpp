/*
 * Tests the shell's services against the real desktop: application start, clipboard, main queue,
 * timers, alerts, menus, popovers and opening URLs. Cases that need a second process start this
 * same executable again, with an environment variable choosing what the child does and its
 * standard output carrying the answer back. Calls that block in a loop of their own, such as a
 * modal alert or a pop-up menu, are driven by timers set up beforehand. Elsewhere the tests pump
 * the event loop until a condition holds or time runs out.
 */
#include "ShellTesting.hpp"

#include "Platform/Shell/Alert.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/Button.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/Pasteboard.hpp"
#include "Platform/Shell/Popover.hpp"
#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/ShellError.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"
#include "Platform/Shell/Workspace.hpp"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace platform::shell {
namespace {

using geometry::Rect;
using shell_testing::pump;
namespace fs = std::filesystem;

// Runs this test executable again as a helper child with `mode`; its standard output.
std::string runChild(const std::string& mode, bool withDisplay)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's ShellChild.Run test reads its mode from here; the filter below keeps the other
    // tests from running in the child.
    env.insert("CLANKTIDE_SHELL_CHILD", QString::fromStdString(mode));
    // Qt picks its display from these variables, so removing all three leaves the child with no
    // display to connect to.
    if (!withDisplay) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
    }
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ShellChild.Run"});
    // The parent keeps its loop turning: it serves the clipboard the child reads.
    pump([&] { return child.state() == QProcess::NotRunning; }, 20000);
    // The output also holds the test runner's own lines, so callers search it for a marker instead
    // of comparing the whole.
    return child.readAllStandardOutput().toStdString();
}

TEST(ShellChild, Run)
{
    const char* mode = std::getenv("CLANKTIDE_SHELL_CHILD");
    // In an ordinary run the variable is unset and this test steps aside.
    if (!mode) GTEST_SKIP() << "helper run only";
    // Static because Qt's application object keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "clanktide-shell-child";
    static char* argv[] = {name, nullptr};
    if (std::string(mode) == "nodisplay") {
        try {
            Application::create(argc, argv, "clanktide-child");
            std::cout << "MADE" << std::endl;
        } catch (const ShellError& e) {
            // Another error code prints nothing, so the parent's search for the marker fails.
            if (e.code() == ShellErrorCode::noDisplay) std::cout << "NO_DISPLAY" << std::endl;
        }
        return;
    }
    if (std::string(mode) == "paste") {
        Application::create(argc, argv, "clanktide-child");
        auto text = Pasteboard::general().string();
        std::cout << "PASTE:" << text.value_or("<none>") << std::endl;
    }
}

TEST(Application, WithoutADisplayCreateThrowsNoDisplay)
{
    EXPECT_NE(runChild("nodisplay", false).find("NO_DISPLAY"), std::string::npos);
}

TEST(PasteboardTests, AnotherProcessReadsWhatWasSet)
{
    ASSERT_TRUE(Pasteboard::general().setString("clanktide — coach token ✓"));
    EXPECT_EQ(Pasteboard::general().string(), "clanktide — coach token ✓");
    EXPECT_NE(runChild("paste", true).find("PASTE:clanktide — coach token ✓"), std::string::npos);
    Pasteboard::general().clearContents();
    // Either no text or some other text is accepted here, as long as the old string is gone.
    EXPECT_NE(Pasteboard::general().string().value_or(""), "clanktide — coach token ✓");
}

TEST(MainQueueTests, RunsInOrderLaterNeverInsideAndFromOtherThreads)
{
    std::vector<int> order;
    bool inside = true;
    // This block queues 4 when it runs. By then 2 and 3 are already waiting, so the order comes
    // out as 1, 2, 3, 4.
    MainQueue::async([&] {
        order.push_back(1);
        MainQueue::async([&] { order.push_back(4); }); // a later turn, after those queued already
    });
    MainQueue::async([&] { order.push_back(2); });
    std::thread worker([&] { MainQueue::async([&] { order.push_back(3); }); });
    // Joining before the loop turns makes sure 3 is queued after 2 and ahead of 4.
    worker.join();
    inside = false;
    EXPECT_TRUE(order.empty()) << "never inside the caller";
    ASSERT_TRUE(pump([&] { return order.size() == 4; }));
    EXPECT_FALSE(inside);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainQueueTests, DelaysCancelAndRepeatingTimers)
{
    bool early = false, late = false, cancelled = false;
    // The handle has to be kept: a timer whose handle goes out of scope is cancelled, as c shows
    // below.
    Timer a = MainQueue::after(0.05, [&] { early = true; });
    Timer b = MainQueue::after(0.25, [&] { late = true; });
    {
        Timer c = MainQueue::after(0.01, [&] { cancelled = true; }); // gone at the end of the scope
    }
    Timer d = MainQueue::after(0.01, [&] { cancelled = true; });
    d.cancel();
    EXPECT_FALSE(d.isValid());
    ASSERT_TRUE(pump([&] { return early; }));
    EXPECT_FALSE(late);
    ASSERT_TRUE(pump([&] { return late; }));
    // By now 0.25 seconds have passed, far beyond the 0.01 at which c and d would have fired.
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(a.isValid()); // spent

    int ticks = 0;
    // The block captures the variable it is being assigned to. That works because it first runs
    // from the event loop, after the variable has its value.
    Timer repeating = Timer::repeating(0.02, [&] {
        if (++ticks == 3) repeating.cancel(); // a block may cancel its own timer
    });
    pump([&] { return ticks >= 3; });
    // Five more intervals of 20 ms, in which a timer still running would push the count past 3.
    shell_testing::spin(100);
    EXPECT_EQ(ticks, 3);
}

TEST(AlertTests, ATimerDismissesItAndItAnswersTheButton)
{
    Alert alert;
    alert.messageText = "Coach link failed";
    alert.informativeText = "The service did not answer.";
    alert.addButton("Retry");
    alert.addButton("Cancel");
    // -1 marks that the timer block never ran, since a real depth is not negative.
    int depth = -1;
    // Must be set before runModal, which doesn't return until a button is pressed; the timer fires
    // inside the modal loop. Buttons count from 0 in the order added, so 1 is "Cancel".
    Timer press = MainQueue::after(0.2, [&] {
        depth = Application::shared()->modalDepth();
        alert.pressButton(1);
    });
    EXPECT_EQ(alert.runModal(), 1);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(Application::shared()->modalDepth(), 0);
}

TEST(MenuTests, PopUpShowsCheckMarksAndShortcutsAndRunsTheChosenItem)
{
    Window window({100, 100, 300, 200}, borderlessWindow);
    window.orderFront();
    ASSERT_TRUE(pump([&] { return window.native().isExposed(); }));
    auto menu = std::make_shared<Menu>("Clanktide");
    bool chose = false;
    menu->addItem("Return to Launcher", {"l", commandModifier});
    // Held by reference and compared by address with popUp's result, so the item must stay where
    // it is while more are added.
    auto& sound = menu->addItem("Arena Sound", {}, [&](MenuItem&) { chose = true; });
    sound.setOn(true);
    menu->addSeparator();
    menu->addItem("Quit Clanktide", {"q", commandModifier});
    QStringList texts;
    bool checked = false;
    int tries = 0;
    // popUp blocks until the menu closes, so this timer looks for the open menu from inside its
    // loop, every 0.1 seconds.
    Timer pick = Timer::repeating(0.1, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown) {
            // Gives up after about 3 seconds and closes the menu, so popUp returns and the checks
            // fail instead of the test hanging.
            if (++tries > 30) menu->cancelTracking();
            return;
        }
        // Stopped before the keys are sent, so the choice is made once.
        pick.cancel();
        for (QAction* a : shown->actions())
            texts << a->text();
        checked = shown->actions()[1]->isChecked();
        // Down to the second item and choose it, as a player would.
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    MenuItem* result = menu->popUp({10, 10}, *window.contentView());
    EXPECT_EQ(result, &sound);
    // Three items and the separator, which takes index 2 and puts "Quit Clanktide" at 3.
    ASSERT_EQ(texts.size(), 4);
    // Qt's menu text holds the title and the shortcut with a tab between them; the command
    // modifier reads as Ctrl.
    EXPECT_EQ(texts[0], "Return to Launcher\tCtrl+L");
    EXPECT_EQ(texts[3], "Quit Clanktide\tCtrl+Q");
    EXPECT_TRUE(checked);
    // Pumps because the item's action may run in a later turn than the one in which popUp returns.
    EXPECT_TRUE(pump([&] { return chose; }));
}

TEST(PopoverTests, ClosesOnEscapeAndOnAnOutsideClickWhichItConsumes)
{
    Window window({100, 100, 400, 300}, borderlessWindow);
    auto anchor = std::make_shared<Button>("Help", ButtonKind::push, Rect(20, 20, 80, 24));
    window.contentView()->addSubview(anchor);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(pump([&] { return window.native().isExposed(); }));
    Popover popover;
    popover.setContentView(std::make_shared<View>(Rect(0, 0, 200, 100)));
    int closed = 0;
    popover.onDidClose = [&] { ++closed; };
    popover.show(anchor->bounds(), *anchor, RectEdge::maxY);
    ASSERT_TRUE(popover.isShown());
    Rect frame = popover.window()->frame();
    // The anchor starts at y = 20 and is 24 high, so its top edge is at 44 in the window's y-up
    // coordinates.
    EXPECT_GE(frame.minY(), window.contentRect().minY() + 44); // above the anchor
    Event escape;
    escape.type = EventType::keyDown;
    escape.key.keyCode = KeyCode::escape;
    // Handed straight to the popover's window, so no real keyboard focus is needed.
    popover.window()->sendEvent(escape);
    EXPECT_FALSE(popover.isShown());
    popover.show(anchor->bounds(), *anchor, RectEdge::minY);
    Event outside;
    outside.type = EventType::leftMouseDown;
    // Negative coordinates in the popover's own window lie outside it, to the left and below.
    outside.mouse.locationInWindow = {-30, -30};
    popover.window()->sendEvent(outside);
    EXPECT_FALSE(popover.isShown());
    // One call for each close; the callback stays in place when the popover is shown again.
    EXPECT_EQ(closed, 2);
}

TEST(WorkspaceTests, OpenHandsTheExactUrlToTheDesktopOpener)
{
    // The process id keeps two runs at the same time from sharing a directory.
    fs::path dir = fs::temp_directory_path() / ("clanktide-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path record = dir / "argument";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Put in front of the old PATH, so this script is found before a real xdg-open.
    setenv("PATH", (dir.string() + ":" + path).c_str(), 1);
    // Shell-active characters reach the opener untouched, as one argument.
    std::string url = "https://example.org/control-room?token=a%20b&x='$(id)'";
    EXPECT_TRUE(Workspace::open(url));
    // The script's redirection creates the file before printf fills it, so existence alone would
    // be too early to read.
    ASSERT_TRUE(pump([&] { return fs::exists(record) && fs::file_size(record) > 0; }, 5000));
    std::ifstream in(record);
    std::string seen((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(seen, url);
    // Refused with false and no exception: plain words, a raw space, a path without a scheme, and
    // a scheme nobody handles.
    EXPECT_FALSE(Workspace::open("not a url"));
    EXPECT_FALSE(Workspace::open("https://example.org/with a space"));
    EXPECT_FALSE(Workspace::open("relative/path"));
    EXPECT_FALSE(Workspace::open("vorka-unhandled-scheme://x"));
    // Restores the search path before removing the directory it pointed to.
    setenv("PATH", path.c_str(), 1);
    fs::remove_all(dir);
    // Unlike open, a failure to start an application is reported by an exception.
    EXPECT_THROW(Workspace::openApplication("/nonexistent/clanktide-companion"), ShellError);
}

} // namespace
} // namespace platform::shell
