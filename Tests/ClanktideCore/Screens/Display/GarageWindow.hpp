/*
 * Puts a real garage screen into a window of its own so that tests can send it events and read
 * back its pixels. Constructing a `GarageWindow` runs the whole sequence: empty the preferences
 * folder, open the window, add the garage, wait for exposure, draw. The mouse helper builds events
 * in window coordinates for that window.
 */
#pragma once

#include "ClanktideCore/Model/Player/PlayerPreferences.hpp"
#include "ClanktideCore/Screens/GarageUI.hpp"
#include "HUDWindow.hpp"
#include "Platform/Shell/Window.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace clanktide::garage_testing {

// A temporary preferences folder for one window's life.
struct PreferencesFolder {
    // The process id keeps test processes running at once apart; within one process, windows alive
    // together need different names.
    explicit PreferencesFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("clanktide-garage-" + name + "-" + std::to_string(::getpid())))
    {
        // A run that ended without its destructor may have left a folder under a reused process
        // id.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~PreferencesFolder() { std::filesystem::remove_all(path); }
    PlayerPreferences preferences() const
    {
        return PlayerPreferences(platform::storage::UserDefaults(PlayerPreferences::suiteName, path));
    }
    std::filesystem::path path;
};

inline platform::shell::Event mouse(platform::shell::EventType type, platform::geometry::Point at)
{
    platform::shell::Event e;
    e.type = type;
    e.mouse.type = type;
    e.mouse.locationInWindow = at;
    return e;
}

// The garage filling a borderless window of its own, shown, rendering, drawn once.
struct GarageWindow {
    // The comma expression creates the application first, since Qt needs one before any window
    // exists.
    GarageWindow(platform::geometry::Size size, const std::string& name)
        : folder(name),
          window((hud_testing::ensureApplication(), platform::geometry::Rect(0, 0, size.width, size.height)),
                 platform::shell::borderlessWindow)
    {
        using namespace platform::shell;
        garage = std::make_shared<GarageUI>(platform::geometry::Rect(0, 0, size.width, size.height),
                                            folder.preferences());
        garage->setAutoresizingMask(viewWidthSizable | viewHeightSizable);
        window.contentView()->addSubview(garage);
        window.orderFront();
        QElapsedTimer timer;
        timer.start();
        // Exposure arrives through the event loop, so it is pumped here; after 3 s construction
        // carries on regardless.
        while (!exposed() && timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        garage->setRenderingEnabled(true);
        window.display();
    }

    // Matches Qt's windows by native id; no match counts as not exposed.
    bool exposed() const
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (std::uint64_t(w->winId()) == window.number()) return w->isExposed();
        return false;
    }

    // Declared first, so it outlives the window and the garage.
    PreferencesFolder folder;
    platform::shell::Window window;
    std::shared_ptr<GarageUI> garage;
};

} // namespace clanktide::garage_testing
