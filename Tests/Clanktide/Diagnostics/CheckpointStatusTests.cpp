/*
 * Checks a JSON status kept in a file for a reader outside: build turns facts into ordered JSON,
 * encode makes one line of text from it and write puts it into the file. The tests pin the key
 * order, which keys may be left out, the values used when facts are missing, and what a failed
 * write leaves behind. The last one rewrites the file while a second thread reads it, to show that
 * the reader gets a whole document each time.
 */
#include "CheckpointFixtures.hpp"
#include "Clanktide/Diagnostics/CheckpointStatus.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdlib.h>
#include <thread>

using namespace clanktide;
using clanktide::testing::fittingFacts;
namespace fs = std::filesystem;

namespace {

// The 48 keys in the order they are written. A test that expects fewer drops the optional ones
// from this list.
const std::vector<std::string> allKeys = {"automated",
                                          "inputFrozen",
                                          "nativeInputValidated",
                                          "state",
                                          "pid",
                                          "window",
                                          "windowMode",
                                          "preferredArenaMode",
                                          "windowStyleMask",
                                          "windowLevel",
                                          "captureSurface",
                                          "ownedBackground",
                                          "windowFrame",
                                          "contentBounds",
                                          "contentFrameInWindow",
                                          "contentFrameOnScreen",
                                          "arenaViewFrameInContent",
                                          "sceneSize",
                                          "camera",
                                          "logicalToSceneBasis",
                                          "rootTransform",
                                          "gameplayInputEnabled",
                                          "simulationPaused",
                                          "windowVisible",
                                          "windowKey",
                                          "ignoresMouseEvents",
                                          "windowAlpha",
                                          "windowIsOpaque",
                                          "windowBackgroundAlpha",
                                          "arenaViewAllowsTransparency",
                                          "arenaLayerIsOpaque",
                                          "sceneBackgroundAlpha",
                                          "logicalWorldSize",
                                          "railCornersInScene",
                                          "hudFrameInContent",
                                          "hudBounds",
                                          "secondsRemaining",
                                          "observedUptime",
                                          "performanceSnapshot",
                                          "actualScreenVisibleFrame",
                                          "backingScaleFactor",
                                          "checkpointContentSize",
                                          "sizeProvenance",
                                          "displayID",
                                          "coordinates",
                                          "ready",
                                          "failed",
                                          "error"};

// Relies on ordered_json, which iterates in insertion order; plain json would sort the keys.
std::vector<std::string> keysOf(const nlohmann::ordered_json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

std::vector<std::string> without(std::initializer_list<const char*> dropped)
{
    std::vector<std::string> keys = allKeys;
    for (const char* d : dropped)
        std::erase(keys, std::string(d));
    return keys;
}

struct TemporaryFolder {
    TemporaryFolder()
    {
        // mkdtemp overwrites the X's in place, so it needs a writable buffer, and returns a
        // pointer to that same buffer; the assignment to path copies the text before pattern goes
        // away.
        std::string pattern = (fs::temp_directory_path() / "clanktide-status-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    // Removes the folder and its contents even when an assertion ends the test early.
    ~TemporaryFolder() { fs::remove_all(path); }
    fs::path path;
};

// A file that can't be opened reads as an empty string, which the reader thread below counts as
// broken JSON.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CheckpointStatus, KeysInOrderWithTheOptionalOnesOnlyWhenTheyHaveAValue)
{
    CheckpointFacts f = fittingFacts();
    // displayID follows the screen of the described window, so clearing that is enough to drop the
    // key although checkpointScreen is still set.
    f.arenaWindow->screen.reset();
    auto bare = CheckpointStatus::build(f, "arena-gameplay", true, std::nullopt);
    EXPECT_EQ(keysOf(bare), without({"observedUptime", "performanceSnapshot", "displayID", "error"}));
    EXPECT_EQ(bare.size(), 44u);

    CheckpointFacts g = fittingFacts();
    // Without a checkpoint the status is the heartbeat, which may carry uptime and performance
    // numbers; automated is then false.
    g.checkpoint.reset();
    g.described = DescribedWindow::arena;
    g.uptime = 12.5;
    g.scene->performance =
        std::vector<std::pair<std::string, double>>{{"frames", 3}, {"prewarmTotalJobs", 64}};
    auto full = CheckpointStatus::build(g, "playing", true, std::string("boom"));
    EXPECT_EQ(keysOf(full), allKeys);
    EXPECT_EQ(full.size(), 48u);
    EXPECT_EQ(keysOf(full["performanceSnapshot"]), (std::vector<std::string>{"frames", "prewarmTotalJobs"}));
    EXPECT_EQ(full["displayID"], 7u);
    EXPECT_EQ(full["failed"], true);
    EXPECT_EQ(full["automated"], false);
    // A checkpoint run never writes the heartbeat's numbers.
    g.checkpoint = "arena-gameplay";
    // The uptime of 12.5 is still in the facts; the checkpoint alone keeps it out.
    EXPECT_FALSE(CheckpointStatus::build(g, "arena-gameplay", true, std::nullopt).contains("observedUptime"));
}

TEST(CheckpointStatus, FallbacksWithoutWindowSceneOrHUD)
{
    // With empty facts the frames and sizes fall back to empty arrays, the basis and the rail
    // corners keep their full length, and the flags describe an opaque, paused window that ignores
    // the mouse.
    CheckpointFacts f;
    f.checkpoint = "arena-gameplay";
    auto s = CheckpointStatus::build(f, "arena-gameplay", false, std::nullopt);
    EXPECT_EQ(s["window"], 0);
    EXPECT_EQ(s["windowMode"], "overlay");
    EXPECT_EQ(s["windowStyleMask"], 0);
    EXPECT_EQ(s["windowFrame"], nlohmann::ordered_json::array());
    EXPECT_EQ(s["sceneSize"], nlohmann::ordered_json::array());
    EXPECT_EQ(s["logicalToSceneBasis"], nlohmann::ordered_json::parse("[[0,0],[0,0],[0,0]]"));
    EXPECT_EQ(s["railCornersInScene"].size(), 4u);
    EXPECT_EQ(s["gameplayInputEnabled"], false);
    EXPECT_EQ(s["simulationPaused"], true);
    EXPECT_EQ(s["ignoresMouseEvents"], true);
    EXPECT_EQ(s["windowAlpha"], 1.0);
    EXPECT_EQ(s["windowIsOpaque"], true);
    EXPECT_EQ(s["arenaLayerIsOpaque"], true);
    EXPECT_EQ(s["sceneBackgroundAlpha"], 1.0);
    EXPECT_EQ(s["hudBounds"], nlohmann::ordered_json::array());
    EXPECT_EQ(s["secondsRemaining"], 0.0);
    EXPECT_EQ(s["backingScaleFactor"], 1.0);
    EXPECT_EQ(s["sizeProvenance"], "actual-display-points");
    // contains is used here because reading a missing key with operator[] on a non-const object
    // would add it as null.
    EXPECT_FALSE(s.contains("displayID"));
    EXPECT_EQ(s["failed"], false);

    // With a requested content size the numbers no longer stand for a real display, and
    // sizeProvenance says so.
    f.contentSize = platform::geometry::Size{1280, 800};
    s = CheckpointStatus::build(f, "arena-gameplay", false, std::nullopt);
    EXPECT_EQ(s["sizeProvenance"], "native-window-test-dimensions-not-physical-monitor-proof");
    EXPECT_EQ(s["checkpointContentSize"], nlohmann::ordered_json::parse("[1280.0,800.0]"));
}

// The described window decides first. The controls count as garage in the garage phase and as
// quick-controls in the launcher phase. With no window described the phase still decides if an
// arena window exists; without one the surface is arena.
TEST(CheckpointStatus, CaptureSurface)
{
    struct Case {
        DescribedWindow described;
        bool arenaWindow;
        OverlayPhase phase;
        const char* surface;
    };
    const Case cases[] = {
        {DescribedWindow::arena, true, OverlayPhase::playing, "arena"},
        {DescribedWindow::controls, true, OverlayPhase::launcher, "quick-controls"},
        {DescribedWindow::controls, true, OverlayPhase::garage, "garage"},
        {DescribedWindow::none, true, OverlayPhase::garage, "garage"},
        {DescribedWindow::none, true, OverlayPhase::paused, "quick-controls"},
        {DescribedWindow::none, false, OverlayPhase::garage, "arena"},
    };
    for (const Case& c : cases) {
        CheckpointFacts f = fittingFacts();
        f.described = c.described;
        f.phase = c.phase;
        if (!c.arenaWindow) f.arenaWindow.reset();
        EXPECT_EQ(CheckpointStatus::build(f, "x", true, std::nullopt)["captureSurface"], c.surface)
            << c.surface;
    }
}

// The byte ff is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD, instead of making
// the encoder throw. The slash is written with a backslash before it, which JSON allows and a
// parser turns back into a plain slash.
TEST(CheckpointStatus, EncodingEscapesSlashesAndReplacesBadText)
{
    CheckpointFacts f = fittingFacts();
    const std::string text =
        CheckpointStatus::encode(CheckpointStatus::build(f, "bad\xff/state", false, std::nullopt));
    EXPECT_NE(
        text.find(
            R"("coordinates":"View and scene points, origin bottom-left; captured PNG origin top-left")"),
        std::string::npos);
    EXPECT_NE(text.find("\"state\":\"bad\xEF\xBF\xBD\\/state\""), std::string::npos) << text.substr(0, 120);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["state"], "bad\xEF\xBF\xBD/state");
    EXPECT_EQ(parsed["windowFrame"][2], 1280);
}

// nlohmann json dumps a NaN as null without an error, so write has to detect it itself; it returns
// false and leaves the earlier file byte for byte.
TEST(CheckpointStatus, ANonFiniteNumberWritesNothing)
{
    TemporaryFolder folder;
    const fs::path path = folder.path / "status.json";
    CheckpointFacts f = fittingFacts();
    ASSERT_TRUE(
        CheckpointStatus::write(path, CheckpointStatus::build(f, "arena-gameplay", true, std::nullopt)));
    const std::string before = readFile(path);
    f.scene->camera->x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(
        CheckpointStatus::write(path, CheckpointStatus::build(f, "arena-gameplay", true, std::nullopt)));
    EXPECT_EQ(readFile(path), before);
    // A path in a missing folder or on a directory fails too, leaving nothing behind.
    EXPECT_FALSE(CheckpointStatus::write(folder.path / "missing" / "s.json",
                                         CheckpointStatus::build(f, "x", true, std::nullopt)));
    EXPECT_FALSE(
        CheckpointStatus::write(folder.path, CheckpointStatus::build(fittingFacts(), "x", true, {})));
    // One entry, status.json: the failed writes left no other file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(CheckpointStatus, AReaderParsesEveryVersionWhileItIsRewritten)
{
    TemporaryFolder folder;
    const fs::path path = folder.path / "status.json";
    CheckpointFacts f = fittingFacts();
    // The file must exist before the reader starts, or its first read could come back empty and
    // count as broken.
    ASSERT_TRUE(
        CheckpointStatus::write(path, CheckpointStatus::build(f, "arena-gameplay", true, std::nullopt)));
    std::atomic<bool> done = false;
    std::atomic<int> broken = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            // With exceptions turned off a parse error gives a discarded value, so a half-written
            // file is counted and doesn't throw in the thread, which would end the program.
            auto parsed = nlohmann::json::parse(readFile(path), nullptr, false);
            // 45 is the 48 keys less observedUptime, performanceSnapshot and error; displayID is
            // there, as the fixture's window has a screen.
            if (parsed.is_discarded() || parsed.size() != 45 || !parsed.contains("coordinates")) ++broken;
            ++reads;
        }
    });
    for (int i = 0; i < 1000; ++i) {
        f.scene->secondsRemaining = 120 - i * 0.1;
        ASSERT_TRUE(
            CheckpointStatus::write(path, CheckpointStatus::build(f, "arena-gameplay", i % 2, std::nullopt)));
    }
    // Must come before join, as the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    // Makes sure that the reader got to run its check at all.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}
