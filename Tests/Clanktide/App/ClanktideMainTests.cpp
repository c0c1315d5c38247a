/*
 * Starts the built executable as a child process and checks its exit status, standard output and
 * standard error for a range of command lines. Each test goes through runGame, which builds one
 * shell line, waits for the child, reads back the two captured streams and deletes its working
 * folder. Files that a test wants to look at afterwards therefore go to a folder of the test's
 * own, which the test removes at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

// The status stays -1 unless the command ended with an exit code, so it can be confused with
// neither the 0 nor the 1 that the tests expect.
struct GameRun {
    int status = -1;
    std::string out, err;
};

// Runs the built game without a display, standard output and error apart; `environment` is put
// before the command ("NAME=value ...").
GameRun runGame(const std::string& arguments, const std::string& environment = "")
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side apart. Calls within one process
    // reuse the same path, which works because a call removes the folder before it returns.
    fs::path dir = fs::temp_directory_path() / ("clanktide-main-" + std::to_string(::getpid()));
    // A session has its runtime folder; without one the toolkit says so on standard error.
    fs::create_directories(dir / "runtime");
    // The XDG convention wants the runtime folder open to its owner alone. A toolkit that checks
    // this would otherwise add a warning, and the exact comparisons of standard error would fail.
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    // Both display variables are unset so that a developer's own session cannot supply a display,
    // and settings go to the temporary folder instead of the user's. The shell splits `arguments`
    // at spaces, so one string can carry several options.
    std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + (dir / "config").string() +
                       " XDG_RUNTIME_DIR=" + (dir / "runtime").string() + " " + environment + " " +
                       CLANKTIDE_EXECUTABLE + " " + arguments + " >" + (dir / "out").string() + " 2>" +
                       (dir / "err").string();
    GameRun run;
    int raw = std::system(line.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // A file that cannot be opened reads as an empty string. The stream buffer iterators keep
    // whitespace, which is why the expected texts include the final newline.
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    run.out = read(dir / "out");
    run.err = read(dir / "err");
    fs::remove_all(dir);
    return run;
}

TEST(ClanktideMain, EachCommandLineGetsTheLineItsOrderGives)
{
    // Option errors are reported although there is no display either, so those checks come before
    // the display is needed. An unknown option is not fatal: its line comes first, then the start
    // goes on and fails for want of a display.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "CLANKTIDE_FAIL no display\n"},
        {"--checkpoint-window-mode windowed",
         "CLANKTIDE_FAIL invalid checkpoint window mode; overrides require a checkpoint\n"},
        {"--visual-checkpoint launcher --checkpoint-display-id 1",
         "CLANKTIDE_FAIL checkpoint display ID must identify a connected screen\n"},
        {"--native-render-output /tmp/x", "CLANKTIDE_FAIL native render requires a visual checkpoint\n"},
        {"--snapshot /tmp/x.png", "CLANKTIDE_FAIL no display\n"},
        {"--frobnicate", "Clanktide: unknown option \"--frobnicate\" ignored\nCLANKTIDE_FAIL no display\n"},
    };
    for (const auto& [arguments, err] : cases) {
        GameRun run = runGame(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.err, err) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

TEST(ClanktideMain, TheIconModeWritesThePngWithoutADisplay)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("clanktide-icon-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    GameRun run = runGame("--write-app-icon " + (dir / "icon.png").string());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    std::ifstream in(dir / "icon.png", std::ios::binary);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1
    // below. If the file is missing the array stays zeroed and the comparison fails.
    std::array<char, 8> magic{};
    in.read(magic.data(), magic.size());
    EXPECT_EQ(std::string(magic.data() + 1, 3), "PNG");

    GameRun missing = runGame("--write-app-icon " + (dir / "no" / "icon.png").string());
    EXPECT_EQ(missing.status, 1);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the message free.
    EXPECT_EQ(missing.err.rfind("App icon export failed: ", 0), 0u) << missing.err;
    EXPECT_FALSE(fs::exists(dir / "no"));
    // Not the sole option: the application starts instead, here in crop mode.
    GameRun elsewhere = runGame("--snapshot-crops --write-app-icon " + (dir / "other.png").string(),
                                "CLANKTIDE_SNAPSHOT_DIR=" + dir.string());
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_FALSE(fs::exists(dir / "other.png"));
    fs::remove_all(dir);
}

TEST(ClanktideMain, CropModeWritesBothPortraitsWithoutADisplay)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("clanktide-crops-main-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    GameRun run = runGame("--snapshot-crops", "CLANKTIDE_SNAPSHOT_DIR=" + dir.string());
    EXPECT_EQ(run.status, 0) << run.err;
    // The comparison is exact, so the order of the two lines, kilnjaw before slagbar, is checked
    // as well.
    EXPECT_EQ(run.out, "CLANKTIDE_SNAPSHOT " + (dir / "phase0-metal-kilnjaw.png").string() +
                           "\nCLANKTIDE_SNAPSHOT " + (dir / "phase0-metal-slagbar.png").string() + "\n");
    EXPECT_EQ(run.err, "");

    // A folder that does not exist is not made: one line, exit 1.
    GameRun missing = runGame("--snapshot-crops", "CLANKTIDE_SNAPSHOT_DIR=" + (dir / "missing").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("CLANKTIDE_FAIL snapshot ", 0), 0u) << missing.err;
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // A directory where slagbar's file goes: kilnjaw's portrait is written and stays.
    fs::remove(dir / "phase0-metal-kilnjaw.png");
    // Both portraits of the first run have to go: one so that finding it later proves a new write,
    // the other to free its name for the directory.
    fs::remove(dir / "phase0-metal-slagbar.png");
    fs::create_directory(dir / "phase0-metal-slagbar.png");
    GameRun blocked = runGame("--snapshot-crops", "CLANKTIDE_SNAPSHOT_DIR=" + dir.string());
    EXPECT_EQ(blocked.status, 1);
    // Nothing is announced although kilnjaw's file was written, so the output lines wait until
    // both portraits have succeeded.
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(blocked.err.rfind("CLANKTIDE_FAIL snapshot ", 0), 0u) << blocked.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "phase0-metal-kilnjaw.png"));
    fs::remove_all(dir);
}

// The CI gate: the whole self-check without a display.
TEST(ClanktideMain, TheSelfCheckPassesWithoutADisplay)
{
    GameRun run = runGame("--self-check");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "CLANKTIDE_SELF_CHECK_OK\n");
    EXPECT_EQ(run.err, "");
    // The snapshot option beside it changes nothing: no window and no file.
    namespace fs = std::filesystem;
    fs::path shot =
        fs::temp_directory_path() / ("clanktide-selfcheck-" + std::to_string(::getpid()) + ".png");
    GameRun both = runGame("--self-check --snapshot " + shot.string());
    EXPECT_EQ(both.out + both.err, run.out + run.err);
    EXPECT_FALSE(fs::exists(shot));
}

TEST(ClanktideMain, ABrokenSampleFailsTheSelfCheckOnStandardError)
{
    namespace fs = std::filesystem;
    fs::path audio = fs::path(CLANKTIDE_SOURCE_ROOT) / "Resources" / "Audio";
    fs::path dir = fs::temp_directory_path() / ("clanktide-broken-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Audio");
    for (const auto& entry : fs::directory_iterator(audio))
        fs::copy_file(entry.path(), dir / "Audio" / entry.path().filename());
    // The usual WAV header takes 44 bytes, so 30 bytes end inside it. The cut is made in the copy;
    // the other samples stay whole, so drive.wav alone can cause the failure.
    fs::resize_file(dir / "Audio" / "drive.wav", 30);
    GameRun run = runGame("--self-check", "CLANKTIDE_RESOURCES=" + dir.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("CLANKTIDE_FAIL audio resource check: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("drive.wav"), std::string::npos) << run.err;
    fs::remove_all(dir);
}

} // namespace
