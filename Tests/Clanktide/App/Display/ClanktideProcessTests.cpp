#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The built game on this test's display, its output in files of a scratch folder.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& arguments)
    {
        fs::create_directories(folder_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
            // A session has its runtime folder; without one the toolkit says so on standard error.
            fs::create_directories(folder_ / "runtime");
            fs::permissions(folder_ / "runtime", fs::perms::owner_all);
            ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
            std::freopen((folder_ / "out").c_str(), "w", stdout);
            std::freopen((folder_ / "err").c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(CLANKTIDE_EXECUTABLE)};
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(CLANKTIDE_EXECUTABLE, argv.data());
            ::_exit(127);
        }
    }
    ~GameProcess()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    std::string read(const char* name) const
    {
        std::ifstream in(folder_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits until standard output holds a whole line.
    std::string firstLine(double seconds = 20)
    {
        for (auto end = clock::now() + std::chrono::duration<double>(seconds); clock::now() < end;) {
            auto text = read("out");
            if (auto newline = text.find('\n'); newline != std::string::npos) return text.substr(0, newline);
            if (exited()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    bool exited()
    {
        if (status_) return true;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_)
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_.has_value();
    }
    std::optional<int> waitForExit(double seconds)
    {
        for (auto end = clock::now() + std::chrono::duration<double>(seconds); clock::now() < end;) {
            if (exited()) return status_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

private:
    using clock = std::chrono::steady_clock;
    fs::path folder_ = fs::temp_directory_path() / ("clanktide-game-" + std::to_string(::getpid()));
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST(ClanktideProcess, AnOrdinaryLaunchAnnouncesTheOverlayAndQuitsOnCtrlQ)
{
    GameProcess game({});
    const std::string line = game.firstLine();
    ASSERT_EQ(line.rfind("CLANKTIDE_READY window=", 0), 0u) << line << game.read("err");
    EXPECT_NE(line.find(" frame={{0, 0}, {1920, 1200}} title=Clanktide"), std::string::npos) << line;
    const std::string id = line.substr(23, line.find(' ', 23) - 23);
    // The arena window the line names exists on the display.
    EXPECT_EQ(std::system(("xwininfo -id " + id + " >/dev/null 2>&1").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Ctrl+Q goes to the focused controls window.
    std::system(
        "xdotool search --name 'Clanktide / Quick Play' windowfocus --sync key ctrl+q >/dev/null 2>&1");
    auto status = game.waitForExit(10);
    ASSERT_TRUE(status) << "still running after Ctrl+Q";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game.read("out"), line + "\n");
}

TEST(ClanktideProcess, ABadOptionEndsBeforeAnyWindow)
{
    GameProcess game({"--visual-checkpoint", "launcher", "--checkpoint-display-id", "0"});
    auto status = game.waitForExit(20);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(game.read("err"), "CLANKTIDE_FAIL checkpoint display ID must identify a connected screen\n");
    EXPECT_EQ(game.read("out"), "");
}

} // namespace
