/*
 * Takes the app controller through launch, match start and pause with the real arena scene. The
 * test goes on to the scene only once both launch steps have succeeded, and begins the match after
 * that. It then watches the scene directly for its pause state and countdown, and the window for
 * its picture and visibility.
 */
#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/ArenaSceneBridge.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "Platform/Shell/Screen.hpp"
#include "Platform/Shell/ShellTesting.hpp"
#include "RealSceneServices.hpp"
#include "Support/Snapshots.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace clanktide {
namespace {

namespace fs = std::filesystem;

// The launcher's fight button with the real match scene: the arena comes up over the screen and
// the match runs.
TEST(AppDelegateWithTheMatch, TheFightButtonPutsARunningMatchOverTheScreen)
{
    fs::path folder = fs::temp_directory_path() / ("clanktide-app-real-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        // The inner scope ends the app before the folder with its settings is removed.
        auto services = testing::realSceneServices(folder);
        auto app = std::make_shared<AppDelegate>(std::move(services));
        ASSERT_FALSE(app->applicationWillFinishLaunching({"clanktide"}, platform::shell::Screen::screens()));
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        auto* bridge = dynamic_cast<ArenaSceneBridge*>(app->scene());
        ASSERT_TRUE(bridge);

        app->beginMatch(BotSelection::kilnjaw, false);
        EXPECT_EQ(app->flow.phase, OverlayPhase::playing);
        EXPECT_FALSE(bridge->isPaused());
        const double start = bridge->hudSnapshot().countdownSecondsRemaining;
        shell_testing::spin(1500);
        EXPECT_LT(bridge->hudSnapshot().countdownSecondsRemaining, start); // frames ran
        auto image = app->window()->snapshot();
        // The picture is in device pixels: a content width of 1920 at a backing scale of 2 must
        // give 3840.
        EXPECT_EQ(image.width(),
                  int(app->window()->contentRect().size.width * app->window()->backingScale()));
        test_support::keepSnapshot(image, "app-arena-playing");

        app->pauseMatch(true, false);
        EXPECT_EQ(app->flow.phase, OverlayPhase::paused);
        EXPECT_FALSE(app->window()->isVisible());
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace clanktide
