/*
 * Runs the game as a separate process with one command-line flag per test and judges it from
 * outside, by its exit status, its two output streams and the files it leaves. The snapshot tests
 * read the ready line first and then wait for the exit, while the other two only wait. Output is
 * mostly compared whole, so one extra line printed by the game fails a test.
 */
#include "Clanktide/App/Display/GameProcess.hpp"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using clanktide::testing::GameProcess;
namespace fs = std::filesystem;

TEST(ClanktideProcess, ASnapshotWritesTheArenaAsItsViewShowsItAndQuits)
{
    // The process id keeps two test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("clanktide-shot-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string shot = (folder / "shot.png").string();
    GameProcess game({"--snapshot", shot});
    const std::string ready = game.firstLine();
    ASSERT_EQ(ready.rfind("CLANKTIDE_READY window=", 0), 0u) << ready << game.read("err");
    auto status = game.waitForExit(20);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << game.read("err");
    // The first line comes back without its line break, so the break is added before comparing the
    // whole stream.
    EXPECT_EQ(game.read("out"), ready + "\nCLANKTIDE_SNAPSHOT " + shot + "\n") << game.read("err");
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1920, 1200));
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; y += 7)
        for (int x = 0; x < image.width() && opaque; x += 7)
            opaque = qAlpha(image.pixel(x, y)) == 255;
    EXPECT_TRUE(opaque);
    fs::remove_all(folder);
}

TEST(ClanktideProcess, ASnapshotThatCannotBeWrittenTimesOutAfterTwentySixAttempts)
{
    const fs::path folder = fs::temp_directory_path() / ("clanktide-noshot-" + std::to_string(::getpid()));
    const std::string shot = (folder / "missing" / "shot.png").string();
    GameProcess game({"--snapshot", shot});
    const std::string ready = game.firstLine();
    ASSERT_EQ(ready.rfind("CLANKTIDE_READY window=", 0), 0u) << ready << game.read("err");
    // The clock starts once the game is ready, so its start-up time does not count towards the 2.5
    // seconds.
    const auto readyAt = std::chrono::steady_clock::now();
    auto status = game.waitForExit(30);
    const std::chrono::duration<double> after = std::chrono::steady_clock::now() - readyAt;
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 1);
    EXPECT_GE(after.count(), 2.5);
    const std::string err = game.read("err");
    int failures = 0;
    // The step past each match is needed, as the search would otherwise find the same place for
    // ever.
    for (std::size_t at = 0; (at = err.find("CLANKTIDE_FAIL snapshot ", at)) != std::string::npos; ++at)
        ++failures;
    // The final "timed out" line starts with the same words as a failed attempt, so 26 attempts
    // and that line make 27.
    EXPECT_EQ(failures, 27) << err;
    EXPECT_NE(err.find("CLANKTIDE_FAIL snapshot timed out\n"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(game.read("out"), ready + "\n");
}

// The gate again where a display exists: it must not matter.
TEST(ClanktideProcess, TheSelfCheckNeedsNoWindow)
{
    GameProcess check({"--self-check"});
    auto status = check.waitForExit(30);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << check.read("err");
    EXPECT_EQ(check.read("out"), "CLANKTIDE_SELF_CHECK_OK\n");
    EXPECT_EQ(check.read("err"), "");
}

TEST(ClanktideProcess, TheCropsNeedNoWindow)
{
    const fs::path folder =
        fs::temp_directory_path() / ("clanktide-display-crops-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ::setenv("CLANKTIDE_SNAPSHOT_DIR", folder.c_str(), 1);
    // A process gets its environment when it starts, so the variable is set before this line and
    // cleared after it, which keeps it from processes started later.
    GameProcess crops({"--snapshot-crops"});
    ::unsetenv("CLANKTIDE_SNAPSHOT_DIR");
    auto status = crops.waitForExit(20);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << crops.read("err");
    EXPECT_EQ(crops.read("out"), "CLANKTIDE_SNAPSHOT " + (folder / "phase0-metal-kilnjaw.png").string() +
                                     "\nCLANKTIDE_SNAPSHOT " +
                                     (folder / "phase0-metal-slagbar.png").string() + "\n");
    fs::remove_all(folder);
}

} // namespace
