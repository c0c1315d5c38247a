#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform::shell {

class Menu;

// An item in the desktop's tray: the freedesktop StatusNotifier protocol when a host is
// registered on the session bus, else the X tray. Trays show icons, so the title is drawn into
// the icon. Without any tray the item exists all the same, silently, and appears once a tray
// does. Main thread only.
class StatusItem {
public:
    explicit StatusItem(std::string title);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The tool tip; it also carries the accessibility label.
    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(std::string tip);
    void setAccessibilityLabel(std::string label);
    void setMenu(std::shared_ptr<Menu> menu);
    const std::shared_ptr<Menu>& menu() const { return menu_; }

    // A tray shows the item now.
    bool isAvailable() const;
    // A primary click on the icon.
    std::function<void()> onActivate;

    // The icon drawn for the title at a pixel size (white, the system's bold face).
    static graphics::Bitmap iconImage(const std::string& title, int pixels);

    struct Impl;

private:
    void install();
    void refresh();

    std::string title_;
    std::string toolTip_;
    std::shared_ptr<Menu> menu_;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::shell
