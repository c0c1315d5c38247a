/*
 * Draws a short title into an icon and keeps that icon in the desktop's tray. The constructor
 * tries to install at once and otherwise polls until a tray turns up, while a watcher on the
 * session bus reacts to a StatusNotifier watcher that starts later. The setters store their value
 * and call refresh, which hands the whole state to the Qt icon; while there is none, the values
 * wait in the members until install makes one. So impl_->tray doubles as the sign that the item
 * has been installed.
 */
#include "Platform/Shell/StatusItem.hpp"

#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Menu.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstring>

namespace platform::shell {

namespace {

// Serves as both the bus name of the service and the name of its interface.
constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
// How often to look for a tray while there is none.
constexpr double trayPollSeconds = 2;

// The service can be running with no host to show items, so its name on the bus is not enough and
// the property decides. A property that can't be read comes back invalid and counts as no host.
bool statusNotifierHostRegistered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(watcherService).value()) return false;
    QDBusInterface watcher(watcherService, "/StatusNotifierWatcher", watcherService, bus);
    QVariant registered = watcher.property("IsStatusNotifierHostRegistered");
    return registered.isValid() && registered.toBool();
}

// An X tray announces itself by owning the selection for its screen, here screen 0. Without an X11
// connection, as under Wayland, the answer is false.
bool xTrayPresent()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;
    const char* name = "_NET_SYSTEM_TRAY_S0";
    // The 1 asks only for an atom that exists already: if no client has ever named it, there can
    // be no owner and the second query is skipped. Replies are allocated by xcb and must be freed
    // here.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) return false;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        free(owner);
    }
    free(atom);
    return owned;
}

// The first QImage only borrows the bitmap's memory. Mirroring makes a new image with its own
// pixels, so the result may outlive the temporary bitmap that refresh passes in.
QImage qtImage(const graphics::Bitmap& bitmap)
{
    QImage view(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                bitmap.width() * 4, QImage::Format_RGBA8888_Premultiplied);
    return view.mirrored(); // our rows run bottom first
}

} // namespace

// Members are destroyed in reverse order, so the timer and the watcher, whose callbacks use the
// tray icon, go before it.
struct StatusItem::Impl {
    std::unique_ptr<QSystemTrayIcon> tray;
    std::unique_ptr<QDBusServiceWatcher> watcher;
    Timer poll;
};

StatusItem::StatusItem(std::string title) : title_(std::move(title)), impl_(std::make_unique<Impl>())
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        impl_->watcher = std::make_unique<QDBusServiceWatcher>(watcherService, bus,
                                                               QDBusServiceWatcher::WatchForRegistration);
        // With no icon yet, the slow poll gives way to one every 0.2 seconds, which install
        // cancels once it succeeds.
        QObject::connect(impl_->watcher.get(), &QDBusServiceWatcher::serviceRegistered, [this] {
            if (impl_->tray) {
                // A new watcher knows nothing of us: register again.
                impl_->tray->hide();
                impl_->tray->show();
                return;
            }
            // Its host registers with it a moment after it starts.
            impl_->poll = Timer::repeating(0.2, [this] { install(); });
        });
    }
    install();
    if (!impl_->tray) impl_->poll = Timer::repeating(trayPollSeconds, [this] { install(); });
}

StatusItem::~StatusItem()
{
    if (impl_->tray) impl_->tray->hide();
}

graphics::Bitmap StatusItem::iconImage(const std::string& title, int pixels)
{
    graphics::Bitmap out(pixels, pixels);
    graphics::Canvas canvas(out);
    // At 22 pixels a title of two letters starts at 12.1 points and one of three at 9.24. The loop
    // below then takes off a point at a time until the text fits in 96% of the width or the size
    // is 4 or less.
    double size = pixels * (title.size() > 2 ? 0.42 : 0.55);
    graphics::Font font = graphics::Font::system(size, graphics::FontWeight::bold);
    double width = font.advance(title);
    while (width > pixels * 0.96 && size > 4) {
        size -= 1;
        font = font.withSize(size);
        width = font.advance(title);
    }
    canvas.setFillColor(graphics::Color::white());
    // Centres the height of the capitals rather than the whole line, so descenders don't push the
    // text up.
    double baseline = (pixels - font.capHeight()) / 2;
    canvas.drawText(title, {(pixels - width) / 2, baseline}, font);
    return out;
}

void StatusItem::install()
{
    // Both timers and the constructor may call this, so it does nothing once an icon exists.
    if (impl_->tray) return;
    if (!statusNotifierHostRegistered() && !xTrayPresent()) return;
    impl_->poll.cancel();
    impl_->tray = std::make_unique<QSystemTrayIcon>();
    QObject::connect(impl_->tray.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && onActivate) {
                             // Runs a copy, so the callback may assign a new onActivate without
                             // destroying the function being run.
                             auto callback = onActivate;
                             callback();
                         }
                     });
    // The icon must be set before show, or Qt would show an item with no image.
    refresh();
    impl_->tray->show();
}

void StatusItem::refresh()
{
    if (!impl_->tray) return;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(qtImage(iconImage(title_, 22))));
    icon.addPixmap(QPixmap::fromImage(qtImage(iconImage(title_, 44))));
    impl_->tray->setIcon(icon);
    impl_->tray->setToolTip(QString::fromStdString(toolTip_));
    // Qt doesn't take ownership of a context menu; menu_ keeps the Menu alive while the tray uses
    // it.
    impl_->tray->setContextMenu(menu_ ? static_cast<QMenu*>(menu_->nativeMenu()) : nullptr);
}

void StatusItem::setTitle(std::string title)
{
    title_ = std::move(title);
    refresh();
}

void StatusItem::setToolTip(std::string tip)
{
    toolTip_ = std::move(tip);
    refresh();
}

void StatusItem::setAccessibilityLabel(std::string label)
{
    // Trays read the tool tip aloud; the label goes there when no other tip is set.
    if (toolTip_.empty() || toolTip_ == label) setToolTip(std::move(label));
}

void StatusItem::setMenu(std::shared_ptr<Menu> menu)
{
    menu_ = std::move(menu);
    refresh();
}

bool StatusItem::isAvailable() const
{
    // Asks again on every call, because a tray may quit after install and impl_->tray stays set
    // then.
    return impl_->tray && (statusNotifierHostRegistered() || xTrayPresent());
}

} // namespace platform::shell
