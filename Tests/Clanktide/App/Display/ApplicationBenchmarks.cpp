// The built game as a player meets it: how long it takes to be ready, and how much memory it holds
// after a minute of play, each beside a bare toolkit program that opens one OpenGL window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One run of a program on this display, its standard output and error read through pipes, so the
// ready line is seen the moment it is written.
class Launch {
public:
    Launch(const char* executable, bool trace)
    {
        fs::create_directories(folder_ / "runtime");
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        started_ = clock_type::now();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
            if (trace) ::setenv("CLANKTIDE_STARTUP_TRACE", "1", 1);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::close(out[0]), ::close(err[0]), ::close(out[1]), ::close(err[1]);
            ::execl(executable, executable, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]), ::close(err[1]);
        out_ = out[0], err_ = err[0];
    }
    ~Launch()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    pid_t pid() const { return pid_; }
    const std::string& error() const { return errText_; }

    // Milliseconds from the fork to the first whole line on standard output; negative when none came.
    double untilFirstLine(double seconds = 30)
    {
        const auto end = clock_type::now() + std::chrono::duration<double>(seconds);
        while (clock_type::now() < end) {
            pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) continue;
            if (fds[1].revents & POLLIN) drain(err_, errText_);
            if (fds[0].revents & POLLIN) {
                drain(out_, outText_);
                if (outText_.find('\n') != std::string::npos)
                    return std::chrono::duration<double, std::milli>(clock_type::now() - started_).count();
            }
            if ((fds[0].revents | fds[1].revents) & POLLHUP) break;
        }
        return -1;
    }
    // Whatever standard error holds now, without waiting.
    void readError()
    {
        pollfd fd{err_, POLLIN, 0};
        while (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN))
            if (!drain(err_, errText_)) break;
    }

private:
    static bool drain(int fd, std::string& into)
    {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) into.append(buffer, std::size_t(n));
        return n > 0;
    }

    fs::path folder_ = fs::temp_directory_path() / ("clanktide-bench-" + std::to_string(::getpid()));
    clock_type::time_point started_;
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string outText_, errText_;
};

// A compositor, as a desktop has one; the start-up figures are for that case.
struct Compositor {
    pid_t pid = -1;
    Compositor()
    {
        if (std::system("command -v xcompmgr >/dev/null 2>&1") != 0) return;
        pid = ::fork();
        if (pid == 0) {
            // It reports every window that vanished under it; none of that is ours to read.
            std::freopen("/dev/null", "w", stderr);
            ::execlp("xcompmgr", "xcompmgr", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Compositor()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// "Clanktide start-up: <step> <ms>" lines into step → milliseconds since `main`.
std::map<std::string, double> traceSteps(const std::string& text)
{
    std::map<std::string, double> steps;
    std::istringstream lines(text);
    const std::string prefix = "Clanktide start-up: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const auto space = line.rfind(' ');
        if (space <= prefix.size()) continue;
        steps[line.substr(prefix.size(), space - prefix.size())] = std::atof(line.c_str() + space + 1);
    }
    return steps;
}

// The program started twenty times, the first (cold caches) not counted.
void startTwenty(benchmark::State& state, const char* executable, bool trace)
{
    Compositor compositor;
    for (auto _ : state) {
        std::vector<double> ready;
        std::map<std::string, std::vector<double>> steps;
        for (int run = 0; run < 20; ++run) {
            Launch launch(executable, trace);
            const double ms = launch.untilFirstLine();
            if (ms < 0) {
                state.SkipWithError(("no ready line: " + launch.error()).c_str());
                return;
            }
            launch.readError();
            if (run == 0) continue;
            ready.push_back(ms);
            for (const auto& [step, at] : traceSteps(launch.error()))
                steps[step].push_back(at);
        }
        state.SetIterationTime(median(ready) / 1000);
        state.counters["median_ms"] = median(ready);
        state.counters["worst_ms"] = *std::max_element(ready.begin(), ready.end());
        for (const auto& [step, values] : steps)
            state.counters["at " + step + " ms"] = median(values);
    }
}

void GameStartUp(benchmark::State& state) { startTwenty(state, CLANKTIDE_EXECUTABLE, true); }
void BareOpenGLWindowStartUp(benchmark::State& state) { startTwenty(state, CLANKTIDE_BARE_WINDOW, false); }
BENCHMARK(GameStartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOpenGLWindowStartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Kilobytes of the process's own status lines.
std::map<std::string, double> memoryOf(pid_t pid)
{
    std::map<std::string, double> kb;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        for (const char* key : {"VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"})
            if (line.rfind(std::string(key) + ":", 0) == 0)
                kb[key] = std::atof(line.c_str() + std::strlen(key) + 1);
    return kb;
}

// Seconds of CPU the process has used.
double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

void xdotool(const std::string& arguments)
{
    std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

bool launcherShown()
{
    return std::system("xdotool search --onlyvisible --name '^Clanktide / ' >/dev/null 2>&1") == 0;
}

void record(benchmark::State& state, const std::string& when, const std::map<std::string, double>& kb)
{
    for (const auto& [key, value] : kb)
        state.counters[when + " " + key + " MB"] = value / 1024;
}

// A minute of play from synthetic input: the player holds the throttle, and a new match starts
// whenever the last one has ended.
void MemoryAfterAMinuteOfPlay(benchmark::State& state)
{
    Compositor compositor;
    for (auto _ : state) {
        Launch game(CLANKTIDE_EXECUTABLE, false);
        if (game.untilFirstLine() < 0) {
            state.SkipWithError(("no ready line: " + game.error()).c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        record(state, "launcher", memoryOf(game.pid()));
        const double cpuBefore = cpuSeconds(game.pid());
        int matches = 0;
        const auto end = clock_type::now() + std::chrono::seconds(60);
        while (clock_type::now() < end) {
            if (launcherShown()) {
                xdotool("keyup w");
                xdotool("search --onlyvisible --name '^Clanktide / ' windowfocus --sync key Return");
                ++matches;
            } else {
                xdotool("keydown w");
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        xdotool("keyup w");
        const double cpu = cpuSeconds(game.pid()) - cpuBefore;
        record(state, "after 60 s", memoryOf(game.pid()));
        xdotool("key Escape");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        record(state, "back at launcher", memoryOf(game.pid()));
        state.counters["matches started"] = matches;
        state.counters["CPU share of one core"] = cpu / 60;
        state.SetIterationTime(60);
    }
}
BENCHMARK(MemoryAfterAMinuteOfPlay)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The bare program's memory once its window is up, for scale.
void BareOpenGLWindowMemory(benchmark::State& state)
{
    for (auto _ : state) {
        Launch bare(CLANKTIDE_BARE_WINDOW, false);
        if (bare.untilFirstLine() < 0) {
            state.SkipWithError("no ready line");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        record(state, "window up", memoryOf(bare.pid()));
        state.SetIterationTime(1);
    }
}
BENCHMARK(BareOpenGLWindowMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
