#pragma once

#include <memory>

namespace platform::shell {
class Menu;
}

namespace clanktide {

class AppDelegate;
class OverlayWindow;

// The game's menus. There is no global menu bar here: the main menu's shortcuts work in both
// windows, and F10 (or a right click on the controls window) pops it up.
namespace AppMenus {

inline constexpr int soundTag = 100;
inline constexpr int returnTag = 101;

// "Clanktide", "Graphics" and "Vorka"; the coach items are disabled without a link.
std::shared_ptr<platform::shell::Menu> makeMainMenu(AppDelegate& delegate);
// "Open Clanktide", "Pause Match", "Resume Match", "Return to Launcher", "Quit Clanktide".
std::shared_ptr<platform::shell::Menu> makeStatusMenu(AppDelegate& delegate);
// F10 in the window, and a right-button press in the controls window, open the main menu.
void installMenuKeys(AppDelegate& delegate, OverlayWindow& window);

} // namespace AppMenus

} // namespace clanktide
