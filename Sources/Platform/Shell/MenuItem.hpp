#pragma once

#include "Platform/Shell/KeyEquivalent.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform::shell {

class Menu;

// One entry of a menu: a titled action with an optional key equivalent, a separator, or a
// submenu holder.
class MenuItem {
public:
    MenuItem() = default;
    explicit MenuItem(std::string title, KeyEquivalent key = {}, std::function<void(MenuItem&)> action = {});
    static std::shared_ptr<MenuItem> separator();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const KeyEquivalent& keyEquivalent() const { return key_; }
    void setKeyEquivalent(KeyEquivalent key);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // A check mark.
    bool isOn() const { return on_; }
    void setOn(bool on);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSeparator() const { return separator_; }
    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> menu);
    // The menu holding the item, while it is in one.
    Menu* menu() const { return menu_; }

    // Runs the action as choosing the item would (nothing when disabled or without one).
    void perform();

    std::function<void(MenuItem&)> onAction;

private:
    friend class Menu;
    void changed();
    std::string title_;
    KeyEquivalent key_;
    int tag_ = 0;
    bool on_ = false;
    bool enabled_ = true;
    bool separator_ = false;
    std::shared_ptr<Menu> submenu_;
    Menu* menu_ = nullptr;
};

} // namespace platform::shell
