// The built game on this test's display as a player meets it: a desktop of a known colour under a
// compositor, a private session bus, a fresh home, sound into a wave file; each path of the table
// played with synthetic X input and checked by the windows' state and by screenshots.
#include "Clanktide/App/Display/GameProcess.hpp"
#include "Clanktide/Launcher/LauncherLayout.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <functional>
#include <sstream>

namespace {

using clanktide::testing::GameProcess;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

int sh(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

// A helper program for the life of a test (compositor, window manager, session bus).
class Helper {
public:
    explicit Helper(std::vector<std::string> argv)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Helper()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

struct WindowState {
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::string name;
};

WindowState window(const std::string& id)
{
    WindowState w;
    std::istringstream lines(output("xwininfo -id " + id));
    auto number = [](const std::string& line) { return std::atoi(line.substr(line.find(':') + 1).c_str()); };
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Absolute upper-left X:") != std::string::npos) w.x = number(line);
        if (line.find("Absolute upper-left Y:") != std::string::npos) w.y = number(line);
        if (line.find("  Width:") != std::string::npos) w.width = number(line);
        if (line.find("  Height:") != std::string::npos) w.height = number(line);
        if (line.find("Map State: IsViewable") != std::string::npos) w.viewable = true;
        if (auto quote = line.find('"');
            line.find("Window id:") != std::string::npos && quote != std::string::npos)
            w.name = line.substr(quote + 1, line.rfind('"') - quote - 1);
    }
    return w;
}

// The launcher's controls window while it shows ("Clanktide / …"), else none.
std::string controlsWindow()
{
    std::string ids = output("xdotool search --onlyvisible --name '^Clanktide / '");
    return ids.substr(0, ids.find('\n'));
}

QImage screenshot(const fs::path& file)
{
    sh("import -window root " + file.string());
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Whether any pixel of the box has the colour.
bool anyIn(const QImage& image, QRect box, QRgb colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.valid(x, y) && near(image.pixel(x, y), colour)) return true;
    return false;
}

// A point of the launcher layout in screen pixels, for the controls window where it stands.
QPoint onPanel(const WindowState& controls, const platform::geometry::Rect& frame)
{
    return {controls.x + int(frame.midX()), controls.y + int(frame.midY())};
}

void click(QPoint at)
{
    sh("xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
}

clanktide::LauncherLayout layoutOf(const WindowState& controls)
{
    return clanktide::LauncherLayout::compute({{double(controls.width), double(controls.height)}});
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(scratch_);
        sh("xsetroot -solid '#3c5a78'");
        compositor_.emplace(std::vector<std::string>{"xcompmgr"});
        // A session bus of our own: the tray item and the settings portal are asked on it.
        bus_ = output("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        std::istringstream parts(bus_);
        parts >> busAddress_ >> busPid_;
        std::ofstream(scratch_ / "alsoft.conf")
            << "drivers = wave\n[wave]\nfile = " << (scratch_ / "sound.wav").string() << "\n";
    }
    void TearDown() override
    {
        if (busPid_ > 0) ::kill(busPid_, SIGTERM);
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    std::unique_ptr<GameProcess> start()
    {
        auto game = std::make_unique<GameProcess>(std::vector<std::string>{},
                                                  std::vector<std::pair<std::string, std::string>>{
                                                      {"HOME", (scratch_ / "home").string()},
                                                      {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                                                      {"ALSOFT_CONF", (scratch_ / "alsoft.conf").string()},
                                                  });
        ready_ = game->firstLine();
        EXPECT_EQ(ready_.rfind("CLANKTIDE_READY window=", 0), 0u) << ready_ << game->read("err");
        arena_ = ready_.substr(23, ready_.find(' ', 23) - 23);
        return game;
    }

    // The launcher as it shows: the controls window up, the panel's surface and the orange fight button.
    void expectLauncher(const std::string& step)
    {
        ASSERT_TRUE(waitUntil([] { return !controlsWindow().empty(); })) << step << ": no launcher";
        const WindowState controls = window(controlsWindow());
        sh("xdotool mousemove --sync 4 1196"); // no button hovered
        std::this_thread::sleep_for(500ms);    // its first frame drawn
        const QImage shot = screenshot(scratch_ / "launcher.png");
        // The desktop shows beside the panel while the arena is hidden.
        desktop_ = shot.pixel(4, shot.height() - 4);
        const auto layout = layoutOf(controls);
        EXPECT_TRUE(near(shot.pixel(controls.x + 6, controls.y + controls.height / 2), qRgb(25, 25, 25)))
            << step << ": the panel's surface";
        const QPoint fight = onPanel(controls, layout.primary);
        // Orange, or its lighter highlight (it keeps one after a return from the framed window).
        EXPECT_TRUE(anyIn(shot, QRect(fight.x() - 120, fight.y() - 4, 60, 8), qRgb(255, 101, 1)) ||
                    anyIn(shot, QRect(fight.x() - 120, fight.y() - 4, 60, 8), qRgb(255, 148, 69)))
            << step << ": the fight button";
    }

    // The match as it shows: the arena window over its frame, the floor over the desktop, the HUD's
    // white and orange scorebug stripes at the top.
    void expectMatch(const std::string& step)
    {
        ASSERT_TRUE(waitUntil([&] { return controlsWindow().empty() && window(arena_).viewable; }))
            << step << ": no match";
        const WindowState arena = window(arena_);
        const QPoint field(arena.x + arena.width / 2, arena.y + arena.height * 3 / 4);
        const QRect scorebug(arena.x + arena.width / 2 - 300, arena.y + 40, 600, 80);
        // The HUD slides in after the arena shows; a busy machine takes its time.
        QImage shot;
        waitUntil([&] {
            shot = screenshot(scratch_ / "match.png");
            return anyIn(shot, scorebug, qRgb(255, 255, 255)) && anyIn(shot, scorebug, qRgb(255, 101, 1));
        });
        EXPECT_FALSE(near(shot.pixel(field), desktop_, 12)) << step << ": the floor over the desktop";
        EXPECT_TRUE(anyIn(shot, scorebug, qRgb(255, 255, 255))) << step << ": the scorebug's white stripe";
        EXPECT_TRUE(anyIn(shot, scorebug, qRgb(255, 101, 1))) << step << ": the scorebug's orange stripe";
    }

    void expectQuitCleanly(GameProcess& game)
    {
        auto status = game.waitForExit(10);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(game.read("out"), ready_ + "\n") << "one ready line";
        EXPECT_EQ(game.read("err").find("CLANKTIDE_FAIL"), std::string::npos) << game.read("err");
    }

    fs::path scratch_ = fs::temp_directory_path() / ("clanktide-e2e-" + std::to_string(::getpid()));
    std::optional<Helper> compositor_;
    std::string bus_, busAddress_;
    pid_t busPid_ = -1;
    std::string ready_, arena_;
    QRgb desktop_ = 0;
};

TEST_F(EndToEnd, KeysStartAMatchPauseItAndQuit)
{
    auto game = start();
    expectLauncher("at launch");
    sh("xdotool search --onlyvisible --name '^Clanktide / ' windowfocus --sync key Return");
    expectMatch("after Return");
    // The throttle held for a while: the fight makes sound.
    sh("xdotool keydown w");
    std::this_thread::sleep_for(3s);
    sh("xdotool keyup w key Escape");
    expectLauncher("after Esc");
    EXPECT_FALSE(window(arena_).viewable) << "the paused arena is hidden";
    // The summary spans the panel: the roster's divider is gone from where the launcher had it.
    const WindowState controls = window(controlsWindow());
    const QImage paused = screenshot(scratch_ / "paused.png");
    EXPECT_TRUE(near(
        paused.pixel(controls.x + int(layoutOf(controls).rosterWidth), controls.y + controls.height - 12),
        qRgb(25, 25, 25)))
        << "the roster divider shows while paused";
    sh("xdotool search --onlyvisible --name '^Clanktide / ' windowfocus --sync key ctrl+q");
    expectQuitCleanly(*game);
    // OpenAL's wave writer: a 44-byte header, then samples, some of them not silent.
    std::ifstream wave(scratch_ / "sound.wav", std::ios::binary);
    std::string samples((std::istreambuf_iterator<char>(wave)), {});
    ASSERT_GT(samples.size(), 44u) << "no sound written";
    EXPECT_NE(samples.find_first_not_of(std::string(1, '\0'), 44), std::string::npos) << "only silence";
}

TEST_F(EndToEnd, ClicksStartAMatchAndTheHeaderQuits)
{
    auto game = start();
    expectLauncher("at launch");
    WindowState controls = window(controlsWindow());
    click(onPanel(controls, layoutOf(controls).primary));
    expectMatch("after the fight button");
    sh("xdotool key Escape");
    expectLauncher("after Esc");
    controls = window(controlsWindow());
    click(onPanel(controls, layoutOf(controls).quit));
    expectQuitCleanly(*game);
}

// Under a window manager that keeps 40 pixels at the top: the overlay covers the smaller work area,
// and the windowed arena is framed inside it and closes back to the launcher.
TEST_F(EndToEnd, UnderAWindowManagerTheOverlayKeepsToTheWorkAreaAndWindowedModeCloses)
{
    const fs::path config = scratch_ / "openbox.xml";
    std::ofstream(config)
        << "<?xml version=\"1.0\"?><openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
           "<margins><top>40</top><bottom>0</bottom><left>0</left><right>0</right></margins>"
           "</openbox_config>\n";
    Helper manager({"openbox", "--config-file", config.string()});
    std::this_thread::sleep_for(1s);
    auto game = start();
    EXPECT_NE(ready_.find(" frame={{0, 0}, {1920, 1160}} title=Clanktide"), std::string::npos) << ready_;
    expectLauncher("at launch");
    WindowState controls = window(controlsWindow());
    const auto layout = layoutOf(controls);
    click(onPanel(controls, layout.modes[2])); // "Window"
    std::this_thread::sleep_for(500ms);
    controls = window(controlsWindow());
    click(onPanel(controls, layoutOf(controls).primary));
    ASSERT_TRUE(waitUntil([&] { return window(arena_).viewable; })) << "no framed arena";
    std::this_thread::sleep_for(1s);
    const WindowState framed = window(arena_);
    EXPECT_GE(framed.y, 40 + 16) << "inside the work area";
    EXPECT_LT(framed.width, 1920 - 2 * 16 + 1);
    sh("wmctrl -i -c " + arena_);
    expectLauncher("after closing the framed window");
    sh("xdotool search --onlyvisible --name '^Clanktide / ' windowfocus --sync key ctrl+q");
    expectQuitCleanly(*game);
}

} // namespace
