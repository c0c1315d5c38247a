#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using clock_type = std::chrono::steady_clock;

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program started with extra environment, its output in files; killed when the test ends.
class Spawned {
public:
    Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const fs::path& out, const fs::path& err)
    {
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e); // the first of a name wins
        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, args[0], &files, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Spawned()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Polls until `done` or the time is up.
template <typename F> bool waitFor(F done, double seconds)
{
    for (auto end = clock_type::now() + std::chrono::duration<double>(seconds); clock_type::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

std::vector<json> requests(const fs::path& log)
{
    std::vector<json> out;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (auto r = json::parse(line, nullptr, false); r.is_object()) out.push_back(r);
    return out;
}

std::vector<json> bodies(const fs::path& log, const std::string& path)
{
    std::vector<json> out;
    for (auto& r : requests(log))
        if (r["path"] == "/api/vorka/" + path)
            out.push_back(json::parse(r["body"].get<std::string>(), nullptr, false));
    return out;
}

} // namespace

TEST(CoachEndToEnd, ALinkedGameSyncsTakesARemoteStartLetsTheCoachSteerTheRivalAndDisconnects)
{
    const fs::path folder = fs::temp_directory_path() / ("clanktide-coach-e2e-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* sub : {"bin", "data", "config", "runtime"})
        fs::create_directories(folder / sub);
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    {
        std::ofstream opener(folder / "bin/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (folder / "opened").string() << "'\n";
    }
    fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
    const std::string token = std::string(60, 'T') + "abcd";
    const json script = {
        {"client/link", {{{"body", {{"token", token}}}}}},
        {"client/sync",
         {{{"body", json::object()}},
          {{"body", {{"command", {{"id", "c1"}, {"player", "keel"}, {"opponent", "wedge"}}}}},
           {"expires_in", 60000}},
          {{"body", {{"opponent_directive", {{"tactic", "pressure"}}}}},
           {"expires_in", 20000},
           {"same_round", true}}}},
    };
    std::ofstream(folder / "script.json") << script.dump();

    Spawned service({FAKE_COACH_SERVICE, "--plain", "--script", (folder / "script.json").string(), "--log",
                     (folder / "log").string()},
                    {}, folder / "service.out", folder / "service.err");
    ASSERT_TRUE(service.started());
    std::string port;
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string out = slurp(folder / "service.out");
            const auto at = out.find("FAKE_COACH_READY port=");
            if (at == std::string::npos || out.find('\n', at) == std::string::npos) return false;
            port = out.substr(at + 22, out.find('\n', at) - at - 22);
            return true;
        },
        10));

    const std::string path = (folder / "bin").string() + ":" + std::getenv("PATH");
    Spawned game({CLANKTIDE_EXECUTABLE},
                 {"CLANKTIDE_COACH_SERVICE=http://127.0.0.1:" + port,
                  "XDG_DATA_HOME=" + (folder / "data").string(),
                  "XDG_CONFIG_HOME=" + (folder / "config").string(),
                  "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "PATH=" + path},
                 folder / "game.out", folder / "game.err");
    ASSERT_TRUE(
        waitFor([&] { return slurp(folder / "game.out").find("CLANKTIDE_READY") != std::string::npos; }, 90));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // The launcher is centred on the 1920 × 1200 screen; its "Vorka" button sits in the header.
    ASSERT_EQ(std::system("xdotool mousemove 1335 326 click 1"), 0);
    ASSERT_TRUE(
        waitFor([&] { return slurp(folder / "opened").find("/vorka#token=") != std::string::npos; }, 10))
        << slurp(folder / "game.err");
    EXPECT_EQ(slurp(folder / "opened"), "http://127.0.0.1:" + port + "/vorka#token=" + token + "\n");
    EXPECT_EQ(bodies(folder / "log", "client/link").size(), 1u);

    // The second sync carries the start command; the one after says it was taken.
    ASSERT_TRUE(waitFor([&] { return bodies(folder / "log", "client/sync").size() >= 4; }, 15));
    auto syncs = bodies(folder / "log", "client/sync");
    EXPECT_EQ(syncs[0]["phase"], "launcher");
    EXPECT_EQ(syncs[0]["link_token"], token);
    EXPECT_EQ(syncs[2]["command_status"], "Accepted by desktop");
    EXPECT_EQ(syncs[2]["command_id"], "c1");
    EXPECT_EQ(syncs[2]["player"], "KEEL");
    auto times = requests(folder / "log");
    std::vector<double> syncTimes;
    for (auto& r : times)
        if (r["path"] == "/api/vorka/client/sync") syncTimes.push_back(r["time"].get<double>());
    for (std::size_t i = 1; i < syncTimes.size(); ++i) {
        // 3 s of sleep after each reply; starting the match holds the main thread a little longer.
        EXPECT_GE(syncTimes[i] - syncTimes[i - 1], 2.95) << "exchanges never overlap";
        EXPECT_LE(syncTimes[i] - syncTimes[i - 1], 4.5) << "a sync about every 3 s";
    }

    // Once the fight runs, the directive puts the coach at the rival's controls. Without a window
    // manager, a loaded machine can swap the launcher for the arena with no window focused between,
    // and a match that loses focus pauses, as it should: the player resumes it from the controls.
    std::size_t resumedAt = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            auto all = bodies(folder / "log", "client/sync");
            if (all.empty()) return false;
            // A sync sent before the resume took hold still says paused: wait for a later one.
            if (all.back()["phase"] == "paused_or_result" && all.size() >= resumedAt + 2) {
                resumedAt = all.size();
                std::system("xdotool search --name 'Clanktide / Quick Play' windowfocus --sync key Return "
                            ">/dev/null 2>&1");
            }
            return all.back()["opponent_driver"] == "vorka_bot";
        },
        45));
    EXPECT_EQ(bodies(folder / "log", "client/sync").back()["opponent_tactic"], "pressure");
    // The picture once the countdown is over and the HUD shows who drives the rival.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    fs::create_directories(CLANKTIDE_ARTIFACTS);
    std::system(
        ("import -window root '" + std::string(CLANKTIDE_ARTIFACTS) + "/vorka-bot-rival.png'").c_str());

    // "Disconnect Vorka" from the menu F10 pops up at the key window's top-left: the service hears the
    // token it issued, and no sync follows.
    ASSERT_EQ(std::system("xdotool search --name '^Clanktide$' windowfocus --sync key F10"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(std::system("xdotool mousemove 44 54 click 1 sleep 0.5 mousemove 200 54 sleep 0.2 "
                          "mousemove 200 98 sleep 0.3 click 1"),
              0);
    ASSERT_TRUE(waitFor([&] { return !bodies(folder / "log", "client/disconnect").empty(); }, 10));
    for (auto& r : requests(folder / "log")) {
        if (r["path"] == "/api/vorka/client/disconnect") {
            EXPECT_EQ(r["body"], R"({"link_token":")" + token + "\"}");
        }
    }
    const std::size_t syncsBefore = bodies(folder / "log", "client/sync").size();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(bodies(folder / "log", "client/sync").size(), syncsBefore);

    // The account key went only to the service's Authorization header.
    const std::string file = slurp(folder / "data/Godot/app_userdata/Clanktide/membership.cfg");
    ASSERT_EQ(file.size(), 81u);
    const std::string key = file.substr(15, 64);
    for (const char* output : {"opened", "game.out", "game.err"})
        EXPECT_EQ(slurp(folder / output).find(key), std::string::npos) << output;
    EXPECT_EQ(fs::status(folder / "data/Godot/app_userdata/Clanktide/membership.cfg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    for (auto& r : requests(folder / "log"))
        EXPECT_EQ(r["headers"]["Authorization"],
                  r["path"] == "/api/vorka/connector/strategy" ? "Bearer " + token : "Bearer " + key);
    fs::remove_all(folder);
}
