#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

struct GameRun {
    int status = -1;
    std::string out, err;
};

// Runs the built game without a display, standard output and error apart.
GameRun runGame(const std::string& arguments)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("clanktide-main-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + (dir / "config").string() +
                       " " + CLANKTIDE_EXECUTABLE + " " + arguments + " >" + (dir / "out").string() + " 2>" +
                       (dir / "err").string();
    GameRun run;
    int raw = std::system(line.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "CLANKTIDE_FAIL no display\n"},
        {"--checkpoint-window-mode windowed",
         "CLANKTIDE_FAIL invalid checkpoint window mode; overrides require a checkpoint\n"},
        {"--visual-checkpoint launcher --checkpoint-display-id 1",
         "CLANKTIDE_FAIL checkpoint display ID must identify a connected screen\n"},
        {"--native-render-output /tmp/x", "CLANKTIDE_FAIL native render requires a visual checkpoint\n"},
        {"--snapshot /tmp/x.png", "CLANKTIDE_FAIL --snapshot is not available in this build\n"},
        {"--snapshot-crops", "CLANKTIDE_FAIL --snapshot-crops is not available in this build\n"},
        {"--self-check --snapshot /tmp/x.png", "CLANKTIDE_FAIL self-check is not available in this build\n"},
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
    std::array<char, 8> magic{};
    in.read(magic.data(), magic.size());
    EXPECT_EQ(std::string(magic.data() + 1, 3), "PNG");

    GameRun missing = runGame("--write-app-icon " + (dir / "no" / "icon.png").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("App icon export failed: ", 0), 0u) << missing.err;
    EXPECT_FALSE(fs::exists(dir / "no"));
    // Not the sole option: the application starts instead (and finds no display).
    GameRun elsewhere = runGame("--snapshot-crops --write-app-icon " + (dir / "other.png").string());
    EXPECT_EQ(elsewhere.status, 1);
    EXPECT_FALSE(fs::exists(dir / "other.png"));
    fs::remove_all(dir);
}

} // namespace
