/*
 * Keeps an ordered list of items, answers shortcuts from it, and mirrors it into a Qt menu that is
 * created on first need and refilled in place after changes. An item's back pointer to its menu is
 * set on insertion and cleared on removal or when the menu dies; through it a changed item gets
 * its native copy rebuilt. A pop-up blocks in a nested event loop and its chosen action is queued
 * for a later loop turn, while a shortcut runs its action at once.
 */
#include "Platform/Shell/Menu.hpp"

#include "Platform/Shell/Private/NativeWindow.hpp"
#include "Platform/Shell/View.hpp"
#include "Platform/Shell/Window.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace platform::shell {

struct Menu::Native {
    QMenu menu;
    QPointer<QAction> chosen;
};

Menu::Menu(std::string title) : title_(std::move(title)) {}
Menu::~Menu()
{
    // Items are shared and may outlive the menu, so their raw back pointers must not be left
    // dangling.
    for (auto& item : items_)
        item->menu_ = nullptr;
}

MenuItem& Menu::addItem(std::shared_ptr<MenuItem> item)
{
    insertItem(item, items_.size());
    return *item;
}

MenuItem& Menu::addItem(std::string title, KeyEquivalent key, std::function<void(MenuItem&)> action)
{
    return addItem(std::make_shared<MenuItem>(std::move(title), std::move(key), std::move(action)));
}

void Menu::addSeparator() { addItem(MenuItem::separator()); }

MenuItem& Menu::addSubmenu(std::shared_ptr<Menu> menu)
{
    // The title is copied here, before the menu is moved from; renaming the submenu later does not
    // rename this item.
    auto item = std::make_shared<MenuItem>(menu->title());
    item->setSubmenu(std::move(menu));
    return addItem(item);
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, size_t index)
{
    if (!item) return;
    // An item sits in one menu at a time. The by-value pointer keeps it alive while its old menu
    // lets go of it.
    if (item->menu_) item->menu_->removeItem(*item);
    // Clamped after the removal, which may have shortened this very list: moving A to index 3 in
    // [A, B, C] leaves [B, C], so 3 becomes 2 and gives [B, C, A].
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(index), item);
    item->menu_ = this;
    itemChanged();
}

void Menu::removeItem(const MenuItem& item)
{
    // Matched by address, not by title or tag; an item that is not in this menu changes nothing
    // and triggers no rebuild.
    auto at = std::find_if(items_.begin(), items_.end(), [&](auto& i) { return i.get() == &item; });
    if (at == items_.end()) return;
    (*at)->menu_ = nullptr;
    items_.erase(at);
    itemChanged();
}

void Menu::removeAllItems()
{
    for (auto& item : items_)
        item->menu_ = nullptr;
    items_.clear();
    itemChanged();
}

MenuItem* Menu::itemWithTag(int tag) const
{
    for (auto& item : items_)
        if (item->tag() == tag && !item->isSeparator()) return item.get();
    return nullptr;
}

MenuItem* Menu::itemWithTitle(const std::string& title) const
{
    for (auto& item : items_)
        if (item->title() == title) return item.get();
    return nullptr;
}

bool Menu::performKeyEquivalent(const KeyEvent& event)
{
    auto items = items_; // an action may change the menu
    for (auto& item : items) {
        if (item->isSeparator()) continue;
        // An item with a submenu is searched through, never matched by its own key; disabling it
        // switches off the shortcuts below it.
        if (item->submenu()) {
            if (item->isEnabled() && item->submenu()->performKeyEquivalent(event)) return true;
            continue;
        }
        if (item->isEnabled() && item->keyEquivalent().matches(event)) {
            item->perform();
            return true;
        }
    }
    return false;
}

namespace {

// Fills a QMenu from the items; each action remembers its item.
void build(QMenu& menu, const std::vector<std::shared_ptr<MenuItem>>& items)
{
    menu.clear();
    for (auto& item : items) {
        if (item->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item->title());
        // Qt reads a single & as a mnemonic mark, so "Cut & Paste" is passed as "Cut && Paste" to
        // show as written.
        text.replace('&', "&&");
        if (item->submenu()) {
            QMenu* sub = menu.addMenu(text);
            build(*sub, item->submenu()->items());
            sub->setEnabled(item->isEnabled());
            continue;
        }
        // Text after a tab shows in the shortcut column.
        if (!item->keyEquivalent().isEmpty())
            text += '\t' + QString::fromStdString(item->keyEquivalent().displayText());
        QAction* action = menu.addAction(text);
        action->setEnabled(item->isEnabled());
        action->setCheckable(item->isOn());
        action->setChecked(item->isOn());
        std::weak_ptr<MenuItem> weak = item;
        // The address serves as an identity for popUpAtScreen, which compares it and never
        // dereferences it.
        action->setData(QVariant::fromValue(reinterpret_cast<quintptr>(item.get())));
        QObject::connect(action, &QAction::triggered, action, [weak] {
            // Run after the menu is gone, as a choice in a closed menu would be.
            if (auto held = weak.lock())
                QMetaObject::invokeMethod(
                    qApp,
                    [weak] {
                        // The item may have been destroyed since the choice; then nothing runs.
                        // perform() also checks again that it is enabled.
                        if (auto item = weak.lock()) item->perform();
                    },
                    Qt::QueuedConnection);
        });
    }
}

} // namespace

void* Menu::nativeMenu()
{
    if (!native_) {
        native_ = std::make_unique<Native>();
        build(native_->menu, items_);
    }
    return &native_->menu;
}

void Menu::itemChanged()
{
    // A visible menu is left alone, because build() deletes its actions, including one that exec()
    // may be about to return.
    if (native_ && !native_->menu.isVisible()) build(native_->menu, items_);
}

MenuItem* Menu::popUpAtScreen(int x, int y)
{
    auto* menu = static_cast<QMenu*>(nativeMenu());
    // The nested loop in exec() can run code that drops the last outside reference to this menu.
    auto keep = shared_from_this();
    QAction* chosen = menu->exec(QPoint(x, y));
    if (!chosen) return nullptr;
    auto id = chosen->data().value<quintptr>();
    for (auto& item : items_)
        if (reinterpret_cast<quintptr>(item.get()) == id) return item.get();
    return nullptr;
}

MenuItem* Menu::popUp(geometry::Point at, View& view)
{
    Window* window = view.window();
    if (!window) return nullptr;
    geometry::Point inWindow = view.convertPointTo(at, nullptr);
    // Window coordinates grow upwards and Qt's grow downwards: in a window 400 high, y 100 becomes
    // 300.
    QPoint global = window->native().mapToGlobal(
        QPoint(int(std::lround(inWindow.x)), int(std::lround(window->native().height() - inWindow.y))));
    return popUpAtScreen(global.x(), global.y());
}

MenuItem* Menu::popUpUnder(View& view)
{
    geometry::Rect b = view.bounds();
    // The bottom edge is the largest y in a flipped view and the smallest otherwise.
    return popUp({b.minX(), view.isFlipped() ? b.maxY() : b.minY()}, view);
}

void Menu::cancelTracking()
{
    if (native_) native_->menu.close();
}

bool Menu::isShown() const { return native_ && native_->menu.isVisible(); }

} // namespace platform::shell
