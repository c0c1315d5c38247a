#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::shell {

class Menu;

// Whether the application's windows appear in the taskbar.
enum class ActivationPolicy { regular, prohibited };

// The one application object: the event loop, activation and application-wide state. Everything
// in the shell runs on the thread that created it (the main thread). Closing the last window
// never ends the loop; only `terminate` does.
class Application {
public:
    // Makes the one application, before any font or render call. Under Wayland with no platform
    // chosen it asks for X11 (the overlay needs absolute placement). Throws ShellError `noDisplay`
    // when there is no display server or no screen; `applicationExists` when a GUI application of
    // another kind already exists.
    static Application& create(int& argc, char** argv, const std::string& appId);
    // The application; null before `create`.
    static Application* shared();

    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the loop until `terminate`; returns its status.
    int run();
    // Calls `onWillTerminate`, then leaves `run` (and every nested loop) with `status`. Called
    // before `run`, `run` returns at once.
    void terminate(int status = 0);

    bool isActive() const;
    // Asks the window manager to activate the application's key (or first visible) window.
    void activate();
    std::function<void()> onDidBecomeActive;
    std::function<void()> onDidResignActive;
    // Screens added, removed, moved, resized or rescaled: once per loop turn at most.
    std::function<void()> onScreenParametersChanged;
    std::function<void()> onWillTerminate;

    ActivationPolicy activationPolicy() const { return policy_; }
    // Applies to windows shown afterwards and to visible ones.
    void setActivationPolicy(ActivationPolicy policy);
    void setIconImage(const graphics::Bitmap& image);
    // Key equivalents of the main menu work in every window (after the views').
    void setMainMenu(std::shared_ptr<Menu> menu);
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }

    // The number of modal loops running (alerts); frame loops may hold while it is above 0.
    int modalDepth() const { return modalDepth_; }
    static bool isMainThread();
    // The desktop's wish for less animation (its "enable-animations" set off), asked once of the
    // settings portal and only when the portal is running; false when nothing answers.
    bool prefersReducedMotion();

    // For the shell: modal loops count themselves.
    void enterModal() { ++modalDepth_; }
    void leaveModal() { --modalDepth_; }

    struct Impl;

private:
    Application();
    std::unique_ptr<Impl> impl_;
    ActivationPolicy policy_ = ActivationPolicy::regular;
    std::shared_ptr<Menu> mainMenu_;
    int modalDepth_ = 0;
    std::optional<bool> reducedMotion_;
};

} // namespace platform::shell
