/*
 * Builds the main and status menus and connects the keys and clicks that pop up the main one. Each
 * item calls a method of AppDelegate or its terminate service through a weak reference, so a menu
 * that outlives the delegate does nothing. The tags set here are what the delegate later uses to
 * find items and move their check marks. The delegate must already be owned by a shared_ptr, or
 * the weak references start out empty.
 */
#include "Clanktide/App/AppMenus.hpp"

#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "ClanktideCore/Machines/GraphicsQuality.hpp"
#include "Platform/Shell/KeyCodes.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Menu.hpp"

namespace clanktide::AppMenus {

using namespace platform::shell;

namespace {

KeyEquivalent command(const char* key) { return {key, commandModifier}; }

// Menu actions capture the controller weakly, as every callback does.
template <typename Action> std::function<void(MenuItem&)> call(AppDelegate& delegate, Action action)
{
    std::weak_ptr<AppDelegate> weak = delegate.weak_from_this();
    return [weak, action](MenuItem& item) {
        // The lock keeps the delegate alive until the action returns.
        if (auto self = weak.lock()) action(*self, item);
    };
}

} // namespace

std::shared_ptr<Menu> makeMainMenu(AppDelegate& delegate)
{
    auto main = std::make_shared<Menu>("Clanktide");

    auto app = std::make_shared<Menu>("Clanktide");
    app->addItem("Return to Launcher", command("l"),
                 call(delegate, [](AppDelegate& d, MenuItem&) { d.returnToLauncherFromMenu(); }))
        .setTag(returnTag);
    auto& sound =
        app->addItem("Arena Sound", {}, call(delegate, [](AppDelegate& d, MenuItem&) { d.toggleSound(); }));
    sound.setTag(soundTag);
    // Only the starting state; toggleSound later finds the item by soundTag and updates it.
    sound.setOn(delegate.soundEnabled);
    app->addSeparator();
    app->addItem("Quit Clanktide", command("q"), call(delegate, [](AppDelegate& d, MenuItem&) {
                     // terminate is an optional service, so Quit does nothing when none is set.
                     if (auto terminate = d.services().terminate) terminate(0);
                 }));
    main->addSubmenu(app);

    auto graphics = std::make_shared<Menu>("Graphics");
    const GraphicsQuality selected = GraphicsQuality::selected(delegate.services().defaults);
    for (GraphicsQuality quality : GraphicsQuality::allCases()) {
        auto& item =
            graphics->addItem(std::string(quality.title()), {},
                              call(delegate, [](AppDelegate& d, MenuItem& i) { d.selectGraphics(i.tag()); }));
        // The raw value doubles as the tag, which selectGraphics turns back into a quality and
        // compares to move the check mark.
        item.setTag(quality.rawValue());
        item.setOn(quality == selected);
    }
    main->addSubmenu(graphics);

    auto vorka = std::make_shared<Menu>("Vorka");
    // Read once while the menu is built, so a link set later does not enable these items.
    const bool linked = delegate.services().coachLink != nullptr;
    vorka
        ->addItem("Connect / Open Control Room", {},
                  call(delegate, [](AppDelegate& d, MenuItem&) { d.connectVorka(); }))
        .setEnabled(linked);
    vorka
        ->addItem("Ask Vorka About This Match", {},
                  call(delegate, [](AppDelegate& d, MenuItem&) { d.askVorka(); }))
        .setEnabled(linked);
    vorka
        ->addItem("Disconnect Vorka", {},
                  call(delegate, [](AppDelegate& d, MenuItem&) { d.disconnectVorka(); }))
        .setEnabled(linked);
    main->addSubmenu(vorka);
    return main;
}

// Pause and Resume are not disabled by phase. resumeMatch returns unless the phase is paused, and
// pauseMatch ignores the launcher, garage and results phases.
std::shared_ptr<Menu> makeStatusMenu(AppDelegate& delegate)
{
    auto menu = std::make_shared<Menu>("Clanktide");
    menu->addItem("Open Clanktide", {},
                  call(delegate, [](AppDelegate& d, MenuItem&) { d.openControlsFromMenu(); }));
    menu->addItem("Pause Match", {}, call(delegate, [](AppDelegate& d, MenuItem&) { d.pauseFromMenu(); }));
    menu->addItem("Resume Match", {}, call(delegate, [](AppDelegate& d, MenuItem&) { d.resumeFromMenu(); }));
    menu->addItem("Return to Launcher", {},
                  call(delegate, [](AppDelegate& d, MenuItem&) { d.returnToLauncherFromMenu(); }));
    menu->addSeparator();
    menu->addItem("Quit Clanktide", command("q"), call(delegate, [](AppDelegate& d, MenuItem&) {
                      if (auto terminate = d.services().terminate) terminate(0);
                  }));
    return menu;
}

void installMenuKeys(AppDelegate& delegate, OverlayWindow& window)
{
    std::weak_ptr<AppDelegate> weak = delegate.weak_from_this();
    // Decided once at installation, so the delegate must already know its controls window or right
    // clicks there will not open the menu.
    const bool controls = &window == delegate.controlsWindow();
    // The window is held as a plain pointer and must live until the queued call has run. Returning
    // false leaves the event to its normal handling; true marks it as used.
    window.onMenuEvent = [weak, controls, w = &window](const Event& event) {
        auto self = weak.lock();
        if (!self || self->isCheckpointRun()) return false;
        // Stays empty for F10, which makes popUpMainMenu use the content's top-left corner; a
        // right click opens the menu where it was pressed.
        std::optional<platform::geometry::Point> at;
        if (event.type == EventType::keyDown && event.key.keyCode == KeyCode::f10) {
            // Opened on the next turn: the pop-up runs its own loop, never inside a dispatch.
        } else if (controls && event.type == EventType::rightMouseDown) {
            at = event.mouse.locationInWindow;
        } else {
            return false;
        }
        MainQueue::async([weak, w, at] {
            if (auto s = weak.lock()) s->popUpMainMenu(w, at);
        });
        return true;
    };
}

} // namespace clanktide::AppMenus
