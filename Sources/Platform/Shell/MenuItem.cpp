/*
 * Holds an item's state and reports changes to the menu holding it, if there is one, so that its
 * native copy can be rebuilt.
 */
#include "Platform/Shell/MenuItem.hpp"

#include "Platform/Shell/Menu.hpp"

namespace platform::shell {

MenuItem::MenuItem(std::string title, KeyEquivalent key, std::function<void(MenuItem&)> action)
    : onAction(std::move(action)), title_(std::move(title)), key_(std::move(key))
{
}

std::shared_ptr<MenuItem> MenuItem::separator()
{
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    // Disabled as well, so shortcut handling and perform() both pass it over.
    item->enabled_ = false;
    return item;
}

void MenuItem::changed()
{
    if (menu_) menu_->itemChanged();
}

void MenuItem::setTitle(std::string title)
{
    title_ = std::move(title);
    changed();
}

void MenuItem::setKeyEquivalent(KeyEquivalent key)
{
    key_ = std::move(key);
    changed();
}

void MenuItem::setOn(bool on)
{
    // An unchanged value returns early and spares a rebuild of the whole native menu.
    if (on == on_) return;
    on_ = on;
    changed();
}

void MenuItem::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed();
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> menu)
{
    submenu_ = std::move(menu);
    changed();
}

void MenuItem::perform()
{
    // Queued choices arrive here late, so the state is judged now, not when the user clicked.
    if (!enabled_ || separator_ || !onAction) return;
    auto action = onAction; // the action may replace itself
    action(*this);
}

} // namespace platform::shell
