#pragma once

#include "Platform/Geometry/Point.hpp"
#include "Platform/Shell/InputEvent.hpp"
#include "Platform/Shell/MenuItem.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform::shell {

class View;

// A list of items shown as a native pop-up menu. Shortcuts show as "Ctrl+L". Main thread only.
class Menu : public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {});
    ~Menu();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    MenuItem& addItem(std::shared_ptr<MenuItem> item);
    MenuItem& addItem(std::string title, KeyEquivalent key = {}, std::function<void(MenuItem&)> action = {});
    void addSeparator();
    // A submenu under an item titled like it.
    MenuItem& addSubmenu(std::shared_ptr<Menu> menu);
    void insertItem(std::shared_ptr<MenuItem> item, size_t index);
    void removeItem(const MenuItem& item);
    void removeAllItems();
    MenuItem* itemWithTag(int tag) const;
    MenuItem* itemWithTitle(const std::string& title) const;

    // Runs the first enabled item (submenus included) whose key equivalent matches; true if any.
    bool performKeyEquivalent(const KeyEvent& event);

    // Shows the menu at a point of a view (y-up unless the view is flipped) and runs the chosen
    // item's action after it closes. Returns the chosen item, or null.
    MenuItem* popUp(geometry::Point at, View& view);
    // Under the view's bottom-left corner.
    MenuItem* popUpUnder(View& view);
    // Closes a shown pop-up (for timers and tests).
    void cancelTracking();
    bool isShown() const;

    // The native menu built from the items (for the status item). Opaque here.
    void* nativeMenu();
    // Rebuilds a native menu that exists, after an item changed.
    void itemChanged();

    struct Native;

private:
    MenuItem* popUpAtScreen(int x, int y);

    std::string title_;
    std::vector<std::shared_ptr<MenuItem>> items_;
    std::unique_ptr<Native> native_;
};

} // namespace platform::shell
