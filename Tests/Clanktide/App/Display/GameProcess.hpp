/*
 * Forks a child that runs the game with its standard output and error in the files `out` and `err`
 * of a scratch folder, and lets a test poll for the first line or the exit. The object owns the
 * child and the folder: the destructor first kills and reaps a child whose status is not yet
 * known, then removes the folder. Both waiting calls go through the same non-blocking check, which
 * keeps the status.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace clanktide::testing {

namespace fs = std::filesystem;

// The built game on this test's display, its output in files of a scratch folder.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        fs::create_directories(folder_);
        pid_ = ::fork();
        if (pid_ == 0) {
            // These go in first, so the XDG folders set below win over a pair of the same name.
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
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
        // A kept status means the child is already reaped and its number may belong to another
        // process, so it must not be signalled.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // Where its output goes; tests may put their own files there too.
    const fs::path& folder() const { return folder_; }
    pid_t pid() const { return pid_; }

    std::string read(const char* name) const
    {
        // A file the child has not made yet reads as empty, so polling can begin right after the
        // fork.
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
        // The child can be reaped just once, so its status is kept for later calls. Death by a
        // signal becomes 128 plus its number: SIGKILL, 9, gives 137.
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
    static int nextRun()
    {
        static int runs = 0;
        return ++runs;
    }
    // The process id separates test programs and the run number separates games within one, as in
    // clanktide-game-4711-2.
    fs::path folder_ = fs::temp_directory_path() /
                       ("clanktide-game-" + std::to_string(::getpid()) + "-" + std::to_string(nextRun()));
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace clanktide::testing
