/*
 * Launches the controller inside the test process and follows one checkpoint from its ready line
 * to its forced end. The fixture swaps the services that reach outside: output lines, error lines
 * and exit statuses land in vectors, and the tools' delayed blocks go to a virtual clock. The test
 * therefore decides by advancing that clock when readiness, the later view check and the watchdog
 * come due. The window still depends on real events, so it is pumped until visible before the
 * clock moves.
 */
#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/ArenaSceneBridge.hpp"
#include "Clanktide/App/Display/RealSceneServices.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/App/ViewBridges.hpp"
#include "Clanktide/Diagnostics/DiagnosticTools.hpp"
#include "Clanktide/Diagnostics/VirtualClock.hpp"
#include "Platform/Shell/Screen.hpp"
#include "Platform/Shell/ShellTesting.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace clanktide {
namespace {

namespace fs = std::filesystem;
using testing::VirtualClock;

// The controller with the real scene, HUD and tools, its waits on a clock the test moves.
struct CheckpointedGame {
    // The test spells out this same path for its status file option, because the arguments are
    // built before the fixture exists. Change both together, or status() reads a file the game
    // never wrote.
    fs::path folder = fs::temp_directory_path() / ("clanktide-checkpoint-app-" + std::to_string(::getpid()));
    VirtualClock clock;
    std::vector<std::string> out, err;
    std::vector<int> terminations;
    std::shared_ptr<AppDelegate> app;

    explicit CheckpointedGame(std::vector<std::string> arguments)
    {
        fs::create_directories(folder);
        AppDelegate::Services services = testing::realSceneServices(folder);
        services.makeHUD = [](platform::geometry::Rect frame) -> std::shared_ptr<MatchHUDControl> {
            return std::make_shared<MatchHUDBridge>(frame);
        };
        services.writeOutput = [this](const std::string& line) { out.push_back(line); };
        services.writeError = [this](const std::string& line) { err.push_back(line); };
        services.terminate = [this](int status) { terminations.push_back(status); };
        services.makeCheckpointTools = [this](std::weak_ptr<CheckpointHost> host) {
            return std::make_shared<DiagnosticTools>(std::move(host),
                                                     [this](double seconds, std::function<void()> block) {
                                                         clock.after(seconds, std::move(block));
                                                     });
        };
        app = std::make_shared<AppDelegate>(std::move(services));
        arguments.insert(arguments.begin(), "clanktide");
        // A true result from the first call ends the launch there, and the short circuit then
        // skips the second call. Only false followed by true counts as launched.
        launched = !app->applicationWillFinishLaunching(arguments, platform::shell::Screen::screens()) &&
                   app->applicationDidFinishLaunching();
    }
    ~CheckpointedGame()
    {
        // The controller is released before its folder is deleted, while the vectors and clock its
        // callbacks reach through `this` still exist.
        app.reset();
        fs::remove_all(folder);
    }
    nlohmann::json status() const
    {
        // With exceptions off, a missing or malformed file gives a discarded value instead of
        // throwing.
        std::ifstream in(folder / "status.json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    bool launched = false;
};

TEST(CheckpointController, AWindowMovedAfterReadinessFailsAndTheWatchdogEndsWithOne)
{
    CheckpointedGame game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size", "1280x800",
                           "--checkpoint-status-file",
                           (fs::temp_directory_path() /
                            ("clanktide-checkpoint-app-" + std::to_string(::getpid())) / "status.json")
                               .string()});
    ASSERT_TRUE(game.launched);
    ASSERT_TRUE(shell_testing::pump([&] { return game.app->window()->isVisible(); }));
    game.clock.advance(1.0);
    // The error text is chosen with a check for empty, since front() on an empty vector is
    // undefined and the message is needed just when the count is wrong.
    ASSERT_EQ(game.out.size(), 2u) << (game.err.empty() ? "" : game.err.front());
    const std::string window = std::to_string(game.app->window()->number());
    EXPECT_EQ(game.out[1], "CLANKTIDE_CHECKPOINT_READY pid=" + std::to_string(::getpid()) +
                               " window=" + window + " state=arena-gameplay automated=true");
    auto ready = game.status();
    EXPECT_EQ(ready["ready"], true);
    EXPECT_EQ(ready["captureSurface"], "arena");
    EXPECT_EQ(ready["windowMode"], "windowed");
    // JSON numbers compare by value, so 1280 and 1280.0 would both match.
    EXPECT_EQ(ready["contentBounds"], nlohmann::json::parse("[0.0, 0.0, 1280.0, 800.0]"));
    EXPECT_EQ(ready["simulationPaused"], true);
    EXPECT_EQ(ready["gameplayInputEnabled"], false);

    // A second without any change comes first, so the failure below can be put down to the move
    // alone.
    game.clock.advance(1.0);
    EXPECT_TRUE(game.err.empty()) << "a still window stays ready";
    auto frame = game.app->window()->frame();
    // Only the origin shifts, by 24 across; the size stays the same, so a check of the size alone
    // would miss it.
    game.app->window()->setFrame(frame.offsetBy(24, 0), false);
    game.clock.advance(0.25);
    ASSERT_EQ(game.err.size(), 1u);
    EXPECT_EQ(game.err[0], "CLANKTIDE_CHECKPOINT_FAILED Checkpoint view or camera changed after readiness.");
    EXPECT_EQ(game.status()["error"], "Checkpoint view or camera changed after readiness.");
    EXPECT_TRUE(game.terminations.empty()) << "frozen for inspection";
    // The long wait is virtual and costs no real time. Comparing the whole vector also proves that
    // termination was asked for exactly once.
    game.clock.advance(120);
    EXPECT_EQ(game.terminations, std::vector<int>{1});
}

} // namespace
} // namespace clanktide
