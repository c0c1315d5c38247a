/*
 * Gives display tests a live window with one panel in it and a small controller that feeds it. A
 * pick in the panel calls onSelection, which stores the machine in the controller and pushes the
 * whole state back through show. Tests that set controller fields themselves must call push
 * afterwards. A Qt application object has to exist before pump or the window is used.
 */
#pragma once

#include "Clanktide/Launcher/OverlayControls.hpp"
#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Shell/Window.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace launcher_display {

using namespace clanktide;

// Runs the event loop until `done` or the time is up; whether it is done.
inline bool pump(const std::function<bool()>& done, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // events.
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met during the last round of events still counts. done can
    // run many times and should be cheap to repeat.
    return done();
}

inline std::filesystem::path artifacts()
{
    const std::filesystem::path folder = CLANKTIDE_ARTIFACTS;
    std::filesystem::create_directories(folder);
    return folder;
}

// "launcher-960x602" → test-artifacts/launcher/launcher-960x602.png (with "@2x" at scale 2).
inline void save(const platform::graphics::Bitmap& image, const std::string& name)
{
    const char* suffix = std::getenv("CLANKTIDE_LAUNCHER_SUFFIX");
    platform::graphics::writePng(image, (artifacts() / (name + (suffix ? suffix : "") + ".png")).string());
}

// The state a controller keeps, pushed into the panel the way the controller does after each
// callback.
struct Controller {
    OverlayPhase phase = OverlayPhase::launcher;
    BotSelection selection = BotSelection::kilnjaw;
    ArenaWindowMode mode = ArenaWindowMode::overlay;
    std::optional<std::string> result;
    std::optional<HUDSnapshot> snapshot;
    bool wantsCircuit = false;
    std::optional<ArenaCircuit> circuit;
    bool clearFloor = false;

    void push(OverlayControls& panel) const
    {
        panel.show(phase, selection, mode, result, snapshot, wantsCircuit, circuit, clearFloor);
    }
};

// A controls window of the given content size holding one panel.
struct PanelWindow {
    std::unique_ptr<platform::shell::Window> window;
    std::shared_ptr<OverlayControls> panel;
    Controller controller;

    PanelWindow(double width, double height)
    {
        window = std::make_unique<platform::shell::Window>(platform::geometry::Rect{60, 60, width, height},
                                                           platform::shell::borderlessWindow);
        panel = std::make_shared<OverlayControls>(platform::geometry::Rect{0, 0, width, height});
        window->setContentView(panel);
        window->setBackgroundColor(OverlayControls::surface());
        // The handler holds this, so a PanelWindow must stay at its address: moving it would leave
        // the panel calling the old object.
        panel->onSelection = [this](BotSelection s) {
            controller.selection = s;
            push();
        };
        // Gives the panel its first state before anything is shown.
        push();
    }
    void push() { controller.push(*panel); }
    platform::graphics::Bitmap shoot()
    {
        window->makeKeyAndOrderFront();
        // The result is ignored on purpose: where no window manager grants key state, the picture
        // is still taken after 1.5 seconds.
        pump([&] { return window->isVisible() && window->isKeyWindow(); }, 1500);
        window->display();
        return window->snapshot();
    }
};

} // namespace launcher_display
