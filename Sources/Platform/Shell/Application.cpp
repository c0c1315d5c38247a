/*
 * Wraps Qt's application object and its event loop for the rest of the shell. `create` checks for
 * a display, makes or adopts the `QApplication`, then connects activation and screen signals to
 * the public callbacks. `run` and `terminate` share the `terminated` flag and status, so an early
 * exit request is remembered. The remaining methods pass activation, icon and window policy on to
 * Qt or `Window`, and ask the desktop for its animation setting.
 */
#include "Platform/Shell/Application.hpp"

#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/ShellError.hpp"
#include "Platform/Shell/Window.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <thread>

namespace platform::shell {

void drainMainQueueAfterLaunch();

namespace {

Application* instance = nullptr;
// Starts as the thread that initialises statics; `create` replaces it with its caller's thread.
std::thread::id mainThread = std::this_thread::get_id();

// Qt aborts the process when it cannot reach the display; ask X first.
bool displayReachable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // The X probe matters just for the xcb plugin. With "offscreen" set, for example, no X server
    // is needed and the probe is skipped; unset, empty or "xcb" goes on to it.
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0) return true;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    // `xcb_connect` reports failure through an error state on the connection it returns, and even
    // a failed connection has to be released with `xcb_disconnect`.
    bool ok = connection && !xcb_connection_has_error(connection);
    if (connection) xcb_disconnect(connection);
    return ok;
}

} // namespace

struct Application::Impl {
    QApplication* app = nullptr;
    bool ownsApp = false;
    // Set by `terminate`, so that `run` knows of a request made before the loop existed.
    bool terminated = false;
    int status = 0;
    // True while a zero-delay timer for `onScreenParametersChanged` is waiting to fire.
    bool screensChangePosted = false;
    QMetaObject::Connection stateConnection;
};

Application::Application() : impl_(std::make_unique<Impl>()) {}

Application& Application::create(int& argc, char** argv, const std::string& appId)
{
    // A second call returns the existing object and ignores its arguments.
    if (instance) return *instance;
    // X11 gives the overlay absolute placement, click-through and an exact frame.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Has to happen before `QApplication` is constructed, as Qt picks its platform plugin there. A
    // platform the user has chosen is left alone.
    if ((!platform || !*platform) && std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!QCoreApplication::instance() && !displayReachable())
        throw ShellError(ShellErrorCode::noDisplay, "no display: cannot connect to the X server");

    auto* made = new Application();
    if (auto* existing = QCoreApplication::instance()) {
        // The cast gives null for a plain `QGuiApplication` or `QCoreApplication`, which cannot
        // host the shell's widgets such as the alert's message box.
        made->impl_->app = qobject_cast<QApplication*>(existing);
        if (!made->impl_->app) {
            delete made;
            throw ShellError(ShellErrorCode::applicationExists,
                             "a GUI application without widgets was made before the shell's");
        }
    } else {
        QApplication::setDesktopFileName(QString::fromStdString(appId));
        made->impl_->app = new QApplication(argc, argv);
        made->impl_->ownsApp = true;
    }
    if (QGuiApplication::screens().isEmpty()) {
        delete made;
        throw ShellError(ShellErrorCode::noDisplay, "no display: the X server has no screen");
    }
    QCoreApplication::setApplicationName(QString::fromStdString(appId));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    mainThread = std::this_thread::get_id();
    // Published after the last check that can throw here, so a failed `create` leaves `shared()`
    // null and can be tried again.
    instance = made;

    QApplication* app = made->impl_->app;
    made->impl_->stateConnection = QObject::connect(
        app, &QGuiApplication::applicationStateChanged, app, [made](Qt::ApplicationState state) {
            bool active = state == Qt::ApplicationActive;
            // The callback is looked up when the signal arrives, so it may be assigned or replaced
            // after `create`.
            auto& callback = active ? made->onDidBecomeActive : made->onDidResignActive;
            if (callback) callback();
        });
    // Screen changes come in bursts (a new screen is added, moved and rescaled): one call per turn.
    auto screensChanged = [made] {
        if (made->impl_->screensChangePosted) return;
        made->impl_->screensChangePosted = true;
        QTimer::singleShot(0, made->impl_->app, [made] {
            // Cleared before the callback runs, so a screen change during the callback posts a new
            // call instead of being lost. If a new screen sends four signals in one turn, the
            // first posts the timer and the other three return early.
            made->impl_->screensChangePosted = false;
            if (made->onScreenParametersChanged) made->onScreenParametersChanged();
        });
    };
    auto watch = [app, screensChanged](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, app, screensChanged);
        QObject::connect(screen, &QScreen::availableGeometryChanged, app, screensChanged);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, app, screensChanged);
        QObject::connect(screen, &QScreen::refreshRateChanged, app, screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [watch, screensChanged](QScreen* screen) {
        // Screens plugged in later need the same four connections as those present at launch, or
        // their later moves and rescales would go unnoticed.
        watch(screen);
        screensChanged();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, screensChanged);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, screensChanged);
    drainMainQueueAfterLaunch();
    return *made;
}

Application* Application::shared() { return instance; }

Application::~Application()
{
    QObject::disconnect(impl_->stateConnection);
    if (instance == this) instance = nullptr;
}

int Application::run()
{
    if (impl_->terminated) return impl_->status;
    int status = impl_->app->exec();
    // The status given to `terminate` wins over the loop's own return value.
    return impl_->terminated ? impl_->status : status;
}

void Application::terminate(int status)
{
    if (impl_->terminated) return;
    // Runs while the loop is still alive and before the exit is requested, so the callback can
    // still use the application.
    if (onWillTerminate) onWillTerminate();
    impl_->terminated = true;
    impl_->status = status;
    // `exit` has no effect when no loop is running; the flag and status stored above cover that
    // case.
    QCoreApplication::exit(status);
}

bool Application::prefersReducedMotion()
{
    if (reducedMotion_) return *reducedMotion_;
    // Stores the fallback answer first, so each early return below is remembered and the bus is
    // not asked again.
    reducedMotion_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    // Asking a name nobody owns would start a service; start-up never waits for one.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portal).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    call.setAutoStartService(false);
    // Blocks the calling thread for at most 250 ms; a timeout yields an error message instead of a
    // reply and so ends as false.
    QDBusMessage reply = bus.call(call, QDBus::Block, 250);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // The portal wraps the value in a variant, sometimes twice.
    QVariant value = reply.arguments().first();
    // Peels off as many variant layers as there are. A doubly wrapped `false` comes out as a plain
    // bool.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // The setting has the opposite sense: animations `false` means reduced motion `true`. A value
    // that is not a bool leaves the stored false.
    if (value.typeId() == QMetaType::Bool) reducedMotion_ = !value.toBool();
    return *reducedMotion_;
}

bool Application::isActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void Application::activate()
{
    QWindow* target = QGuiApplication::focusWindow();
    // With no focused window, takes the first visible top-level one that is neither popup nor
    // tooltip, as those are transient and no use as an activation target.
    if (!target)
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip) {
                target = w;
                break;
            }
    if (target) target->requestActivate();
}

void Application::setActivationPolicy(ActivationPolicy policy)
{
    // Stored before the windows are updated, so code that reads `activationPolicy()` during the
    // update sees the new value.
    policy_ = policy;
    Window::applyActivationPolicyToAll();
}

void Application::setIconImage(const graphics::Bitmap& image)
{
    if (image.isEmpty()) return;
    QImage view(reinterpret_cast<const uchar*>(image.data()), image.width(), image.height(),
                image.width() * 4, QImage::Format_RGBA8888_Premultiplied);
    // `view` borrows the bitmap's memory without copying, so `image` must stay alive until the
    // flipped copy is made. `mirrored` turns the rows upside down, since `QImage` counts them from
    // the top.
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(view.mirrored())));
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) { mainMenu_ = std::move(menu); }

bool Application::isMainThread() { return std::this_thread::get_id() == mainThread; }

} // namespace platform::shell
