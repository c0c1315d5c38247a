/*
 * Runs the built game as a separate process and judges it from outside, by its exit status, its
 * printed lines, its status file and the pictures and manifests it exports. Export tests wait for
 * the process to end and then recompute digests from the files on disk. Tests of a game that stays
 * open poll its output or status file under a bounded number of short sleeps. Scratch paths mostly
 * carry the test's process id, so runs side by side don't share them. Two tests also use X11
 * command line tools, to press a key and to list windows.
 */
#include "Clanktide/App/Display/GameProcess.hpp"
#include "Clanktide/Diagnostics/SourceDigest.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using clanktide::testing::GameProcess;
using platform::graphics::Bitmap;
using platform::storage::Sha256;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened yields an empty vector, not an error, so a missing picture shows up
// as a digest that doesn't match.
std::vector<std::uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing, empty and half-written files all come back as a discarded value. Polling callers must
// test is_discarded() before they index it, because indexing a discarded value with a key throws.
nlohmann::json jsonOf(const fs::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Sums the distance over red, green and blue. For example (10, 20, 30) against (40, 40, 50) gives
// 30 + 20 + 20 = 70, which passes the limit of 60 used below.
int difference(platform::graphics::Pixel a, platform::graphics::Pixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

} // namespace

TEST(CheckpointRun, ArenaGameplayExportsTheGamesOwnPictureWithItsManifest)
{
    const fs::path folder =
        fs::temp_directory_path() / ("clanktide-arena-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path png = folder / "arena-native-render.png", status = folder / "status.json";
    GameProcess game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size", "1280x800",
                      "--checkpoint-background", "dark", "--checkpoint-status-file", status.string(),
                      "--native-render-output", png.string()});
    auto exit = game.waitForExit(60);
    // The result must hold a status before it is dereferenced below; the game's error output
    // explains a run that didn't finish in time.
    ASSERT_TRUE(exit) << game.read("err");
    EXPECT_EQ(*exit, 0) << game.read("err");
    EXPECT_NE(game.read("out").find("CLANKTIDE_NATIVE_RENDER_EXPORTED state=arena-gameplay "
                                    "provenance=app-render-not-OS-screenshot\n"),
              std::string::npos)
        << game.read("out");

    // Image rows from the top: the machines stand at (430, 540) and (559, 540), unlike the floor.
    Bitmap image = platform::graphics::readImage(png.string());
    ASSERT_EQ(image.width(), 1280);
    ASSERT_EQ(image.height(), 800);
    // Bitmap rows count from the bottom, so the row is flipped: in an image 800 high, y = 540 from
    // the top reads row 259. Without this the points would land in the wrong half.
    auto fromTop = [&](int x, int y) { return image.at(x, image.height() - 1 - y); };
    // Pixels around a point that stand out from the floor 140 points below it.
    auto standingOut = [&](int x, int y) {
        int n = 0;
        // The square is 31 by 31, or 961 pixels, so the limit of 300 asks for a little under a
        // third of it to differ. Around y = 540 the floor samples reach row 540 + 15 + 140 = 695,
        // still inside the 800 rows; a point much lower would read past the image.
        for (int dy = -15; dy <= 15; ++dy)
            for (int dx = -15; dx <= 15; ++dx)
                n += difference(fromTop(x + dx, y + dy), fromTop(x + dx, y + dy + 140)) > 60;
        return n;
    };
    EXPECT_GT(standingOut(430, 540), 300);
    EXPECT_GT(standingOut(559, 540), 300);

    auto manifest = jsonOf(folder / "arena-native-render.json");
    ASSERT_FALSE(manifest.is_discarded());
    // The digests are worked out again here from the picture, the executable and the source tree,
    // so the manifest must describe what is really on disk. The sources must not change between
    // the game's run and this check.
    EXPECT_EQ(manifest["pngSHA256"], Sha256::hex(Sha256::of(bytesOf(png))));
    EXPECT_EQ(manifest["binarySHA256"], Sha256::hex(Sha256::of(bytesOf(CLANKTIDE_EXECUTABLE))));
    EXPECT_EQ(manifest["sourceSHA256"], clanktide::SourceDigest::sha256(CLANKTIDE_SOURCE_ROOT));
    EXPECT_EQ(manifest["pixelSize"], nlohmann::json::parse("[1280,800]"));
    EXPECT_EQ(manifest["backingScale"], 1.0);
    ASSERT_EQ(manifest["scenes"].size(), 1u);
    EXPECT_EQ(manifest["scenes"][0]["viewClass"], "ArenaView");
    EXPECT_EQ(manifest["scenes"][0]["sceneScaleMode"], 3);
    EXPECT_GE(manifest["nativeSubtrees"], 2) << "the background and the HUD";

    // Another run of the state draws the very same picture.
    const fs::path again = folder / "again-native-render.png";
    // The second picture is held against the first manifest's digest, already matched to the first
    // file. Equal digests mean equal PNG bytes, so a difference in the encoding would fail here as
    // well as one in the drawing.
    GameProcess second({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size", "1280x800",
                        "--checkpoint-background", "dark", "--native-render-output", again.string()});
    ASSERT_EQ(second.waitForExit(60), 0) << second.read("err");
    EXPECT_EQ(Sha256::hex(Sha256::of(bytesOf(again))), manifest["pngSHA256"]);

    auto written = jsonOf(status);
    EXPECT_EQ(written["ready"], true);
    EXPECT_EQ(written["ownedBackground"], "dark");
    // These two fields belong to the heartbeat's status, which a later test reads from a game
    // started without a checkpoint.
    EXPECT_FALSE(written.contains("observedUptime"));
    EXPECT_FALSE(written.contains("performanceSnapshot"));
    EXPECT_FALSE(written.contains("error"));
    fs::remove_all(folder);
}

// Covers another state and background through the same export path, checking only the exit, the
// width and the state named in the manifest.
TEST(CheckpointRun, TheCloseupExportsOnTheChecker)
{
    const fs::path folder =
        fs::temp_directory_path() / ("clanktide-closeup-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path png = folder / "razorwake-native-render.png";
    GameProcess game({"--visual-checkpoint", "bot-closeup-razorwake", "--checkpoint-content-size", "1280x800",
                      "--checkpoint-background", "checker", "--native-render-output", png.string()});
    auto exit = game.waitForExit(60);
    ASSERT_TRUE(exit);
    EXPECT_EQ(*exit, 0) << game.read("err");
    Bitmap image = platform::graphics::readImage(png.string());
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(jsonOf(folder / "razorwake-native-render.json")["state"], "bot-closeup-razorwake");
    fs::remove_all(folder);
}

// Runs three bad launches in one shared folder, each in its own scope so that one process object
// is gone before the next starts. The count of files at the end covers all three, so a new case
// that writes a file must adjust it.
TEST(CheckpointRun, FailuresEndWithOneAndWriteNoPicture)
{
    const fs::path folder = fs::temp_directory_path() / ("clanktide-failures-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        const fs::path status = folder / "unknown.json";
        // A state that can't be found still gets a status file with the reason, so a reader of
        // that file learns of the failure without the error output.
        GameProcess game(
            {"--visual-checkpoint", "bot-closeup-nosuchbot", "--checkpoint-status-file", status.string()});
        auto exit = game.waitForExit(30);
        ASSERT_TRUE(exit);
        EXPECT_EQ(*exit, 1);
        EXPECT_NE(game.read("err").find("CLANKTIDE_CHECKPOINT_FAILED unknown state\n"), std::string::npos);
        EXPECT_EQ(game.read("out"), "") << "no ready line";
        auto written = jsonOf(status);
        EXPECT_EQ(written["error"], "Unknown visual checkpoint state.");
        EXPECT_EQ(written["ready"], false);
    }
    {
        // The name lacks the required ending, and no status file is asked for, so this case should
        // add nothing to the folder.
        GameProcess game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size", "1280x800",
                          "--native-render-output", (folder / "arena.png").string()});
        auto exit = game.waitForExit(30);
        ASSERT_TRUE(exit);
        EXPECT_EQ(*exit, 1);
        EXPECT_NE(game.read("err").find(
                      "CLANKTIDE_NATIVE_RENDER_FAILED Export filename must end in -native-render.png"),
                  std::string::npos)
            << game.read("err");
    }
    {
        // The file name is valid here; what fails is the source root, which the extra environment
        // entry points at a folder that doesn't exist. The export must give up without leaving a
        // picture behind.
        GameProcess game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size", "1280x800",
                          "--native-render-output", (folder / "arena-native-render.png").string()},
                         {{"CLANKTIDE_SOURCE_ROOT", "/nowhere/at/all"}});
        auto exit = game.waitForExit(30);
        ASSERT_TRUE(exit);
        EXPECT_EQ(*exit, 1);
        EXPECT_NE(game.read("err").find("CLANKTIDE_NATIVE_RENDER_FAILED Source provenance unavailable"),
                  std::string::npos)
            << game.read("err");
    }
    // The distance between the two iterators is the number of entries, and the one expected is
    // unknown.json from the first case.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "only the status";
    fs::remove_all(folder);
}

TEST(CheckpointRun, AnOverlayOnTheScreenSettlesAndReportsReady)
{
    GameProcess game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-window-mode", "overlay",
                      "--checkpoint-status-file", "status.json"});
    // The game is given a bare file name, and the test expects the file in its own working
    // directory. The process id isn't part of this name, unlike the other scratch paths.
    const fs::path status = fs::current_path() / "status.json";
    std::string out;
    // Polls at most 300 times at 50 ms, about 15 seconds, and stops as soon as the ready text
    // appears. This game stays open, so there is no exit to wait for.
    for (int i = 0; i < 300 && out.find("CLANKTIDE_CHECKPOINT_READY") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = game.read("out");
    }
    // The window number isn't known to the test, so the line is checked in two pieces, one on each
    // side of it.
    const std::string expected = "CLANKTIDE_CHECKPOINT_READY pid=" + std::to_string(game.pid()) + " window=";
    EXPECT_NE(out.find(expected), std::string::npos) << out << game.read("err");
    EXPECT_NE(out.find(" state=arena-gameplay automated=true\n"), std::string::npos) << out;
    auto written = jsonOf(status);
    EXPECT_EQ(written["ready"], true);
    EXPECT_EQ(written["windowMode"], "overlay");
    // Both frames come from the game's own report, so the check holds on a screen of whatever
    // size.
    EXPECT_EQ(written["windowFrame"], written["actualScreenVisibleFrame"]);
    EXPECT_EQ(written["captureSurface"], "arena");
    fs::remove(status);
}

TEST(CheckpointRun, TheHeartbeatRewritesTheStatusWholeFourTimesASecond)
{
    const fs::path status =
        fs::temp_directory_path() / ("clanktide-heartbeat-" + std::to_string(::getpid()) + ".json");
    // A game killed after the last run removed its file may have written it once more.
    fs::remove(status);
    GameProcess game({"--checkpoint-status-file", status.string()});
    // Both values are shared with the polling thread: the test sets `done`, the thread raises
    // `partial`.
    std::atomic<bool> done = false;
    std::atomic<int> partial = 0;
    std::thread poller([&] {
        while (!done) {
            std::ifstream in(status);
            // A file that isn't there yet is no fault. Only one that opens and doesn't parse
            // counts as partial, which is what a reader would see if the status were written in
            // place and not swapped in whole.
            if (in) {
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (nlohmann::json::parse(text, nullptr, false).is_discarded()) ++partial;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Below zero means no uptime has been read yet. Growth of 0.4 needs more than one rewrite at
    // four a second: 1.00 then 1.25 gives 0.25 and goes on, 1.50 gives 0.50 and stops. The limit
    // is 1200 passes of 50 ms, about a minute.
    double first = -1, last = -1;
    for (int i = 0; i < 1200 && (first < 0 || last - first < 0.4); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto written = jsonOf(status);
        if (written.is_discarded()) continue;
        EXPECT_EQ(written["state"], "launcher");
        EXPECT_EQ(written["captureSurface"], "quick-controls");
        EXPECT_EQ(written["performanceSnapshot"].size(), 18u);
        EXPECT_EQ(written["performanceSnapshot"]["prewarmTotalJobs"], 64.0);
        last = written["observedUptime"];
        if (first < 0) first = last;
    }
    EXPECT_GE(last - first, 0.4) << "the uptime grows";

    // Return on the launcher starts a match: the file follows the arena and counts its frames. A
    // loaded machine may take the key before the launcher does, or swap the launcher for the arena
    // with no window focused between, which pauses the match as it should: Return again resumes it.
    double framesSeen = -1;
    bool counting = false;
    nlohmann::json seen;
    for (int i = 0; i < 1200 && !counting; ++i) {
        auto written = jsonOf(status);
        // The key goes out on the first pass and then at most once in 60 passes, roughly every 3
        // seconds, and only in a state where Return moves things on. That leaves the game time to
        // react before another press.
        if (i % 60 == 0 && !written.is_discarded() &&
            (written["state"] == "launcher" || written["state"] == "paused"))
            std::system("xdotool search --name 'Clanktide / Quick Play' windowfocus --sync key Return "
                        ">/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Read again after the sleep, because the state may have changed since the check that
        // decided on the key.
        written = jsonOf(status);
        if (!written.is_discarded())
            seen = {{"state", written["state"]}, {"snapshot", written["performanceSnapshot"]}};
        if (written.is_discarded() || written["state"] != "playing") continue;
        EXPECT_EQ(written["captureSurface"], "arena");
        const double frames = written["performanceSnapshot"]["frames"];
        // The first count seen while playing becomes the base, so that pass can't succeed by
        // itself. With 120 frames first and 135 on a later read, the second sets `counting`; a
        // frozen counter would run to the limit.
        if (framesSeen < 0) framesSeen = frames;
        counting = frames > framesSeen;
    }
    EXPECT_TRUE(counting) << "no match frames counted in the status file; last " << seen.dump();
    // The thread must be stopped and joined before it goes out of scope, as destroying a joinable
    // std::thread ends the process. For that reason the checks while it runs are EXPECTs: an
    // ASSERT would return early and skip the join.
    done = true;
    poller.join();
    EXPECT_EQ(partial, 0);
    fs::remove(status);
}

TEST(CheckpointRun, TheGarageIsReadyInTheControlsWindowAndExportsAtScaleTwo)
{
    const fs::path folder = fs::temp_directory_path() / ("clanktide-garage-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        const fs::path status = folder / "status.json";
        GameProcess game({"--visual-checkpoint", "garage-hud", "--checkpoint-status-file", status.string()});
        std::string out;
        for (int i = 0; i < 300 && out.find("CLANKTIDE_CHECKPOINT_READY") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            out = game.read("out");
        }
        // The line names the controls window, as the window system knows it.
        const std::string listed = game.folder() / "windows";
        std::system(("xwininfo -root -tree > '" + listed + "' 2>/dev/null").c_str());
        std::ifstream windows(listed);
        std::string line, id;
        // The quote before the title ties the match to its beginning. The first 0x on the line is
        // the window's id in hexadecimal, while the ready line prints it in decimal: 0x1a00007
        // becomes 27262983.
        while (std::getline(windows, line))
            if (line.find("\"Clanktide / Garage") != std::string::npos)
                id = std::to_string(std::stoull(line.substr(line.find("0x")), nullptr, 16));
        // An empty id means the window list had no garage window, and the comparisons below would
        // have nothing to go on.
        ASSERT_FALSE(id.empty());
        EXPECT_NE(out.find("window=" + id + " state=garage-hud automated=true\n"), std::string::npos) << out;
        auto written = jsonOf(status);
        EXPECT_EQ(written["captureSurface"], "garage");
        EXPECT_EQ(std::to_string(written["window"].get<std::uint64_t>()), id);
    }
    {
        const fs::path png = folder / "garage-native-render.png";
        // The content size is in points and the scale factor doubles the pixels: 1280 by 800
        // points must give a picture of 2560 by 1600, while the manifest's viewport stays in
        // points.
        GameProcess game({"--visual-checkpoint", "garage-hud", "--checkpoint-content-size", "1280x800",
                          "--native-render-output", png.string()},
                         {{"QT_SCALE_FACTOR", "2"}});
        ASSERT_EQ(game.waitForExit(60), 0) << game.read("err");
        Bitmap image = platform::graphics::readImage(png.string());
        EXPECT_EQ(image.width(), 2560);
        EXPECT_EQ(image.height(), 1600);
        auto manifest = jsonOf(folder / "garage-native-render.json");
        EXPECT_EQ(manifest["backingScale"], 2.0);
        EXPECT_EQ(manifest["viewportPoints"], nlohmann::json::parse("[1280.0,800.0]"));
        EXPECT_EQ(manifest["nativeSubtrees"], 1) << "the garage";
        EXPECT_EQ(manifest["scenes"].size(), 1u) << "its preview";
    }
    fs::remove_all(folder);
}
