/*
 * Runs a StatusItem in a child process on a private D-Bus session bus and observes it from outside
 * through a fake tray. The parent starts its own executable again, filtered down to the child
 * test, and passes the bus address and lifetime through the environment. It then owns the watcher
 * name, waits for the child to register, and reads and calls the item over the bus. The child
 * reports back on standard output, so the AVAILABLE and ACTIVATED lines are the contract between
 * the two processes.
 */
#include "ShellTesting.hpp"

#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Menu.hpp"
#include "Platform/Shell/StatusItem.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace platform::shell {
namespace {

using shell_testing::pump;

constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";

// A StatusNotifier watcher with a host, as a desktop's tray runs it: it records the items that
// register and says a host is there.
class FakeWatcher : public QDBusVirtualObject {
public:
    // Bus names in the order they registered. A repeated registration is added again, and nothing
    // is removed when an item leaves the bus.
    QStringList items;

    QString introspect(const QString&) const override
    {
        return R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface>)";
    }

    // Returning true tells QtDBus the call has been answered here; false lets it send its own
    // error reply. Each handled branch must therefore send exactly one reply, or the caller waits
    // until its timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == "RegisterStatusNotifierItem") {
            // value(0) yields an invalid variant when the argument is missing, so a malformed call
            // records an empty string instead of asserting.
            QString service = message.arguments().value(0).toString();
            // An item may name its object path instead of its bus name.
            if (service.startsWith('/')) service = message.service();
            items << service;
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == "RegisterStatusNotifierHost") {
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
            // The arguments of Get are the interface name and then the property name, hence index
            // 1.
            QString property = message.arguments().value(1).toString();
            QVariant value;
            if (property == "IsStatusNotifierHostRegistered")
                value = true;
            else if (property == "ProtocolVersion")
                value = 0;
            else if (property == "RegisteredStatusNotifierItems")
                value = items;
            // Get returns a D-Bus variant, so the value needs the QDBusVariant wrapper; a bare
            // bool or int would go out with the wrong signature.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "GetAll") {
            // A QVariantMap is marshalled as a map of strings to variants, which is what GetAll
            // returns, so no wrapping is needed here.
            QVariantMap all{{"IsStatusNotifierHostRegistered", true},
                            {"ProtocolVersion", 0},
                            {"RegisteredStatusNotifierItems", items}};
            connection.send(message.createReply(all));
            return true;
        }
        return false;
    }
};

// A private session bus for the run, stopped by its id at the end.
struct PrivateBus {
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        // Without --nofork the daemon could detach, and terminate() in the destructor would miss
        // it. --print-address=1 writes the bus address to standard output, where it is read below.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        // On failure the address stays empty; both tests assert on that before they use the bus.
        if (!daemon.waitForStarted(5000)) return;
        pump([&] { return daemon.canReadLine(); }, 5000);
        // readLine keeps the newline, which must not become part of the address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(2000);
    }
};

// The child's half of the tests below. In an ordinary run the variable is unset and this is
// skipped. In a helper run the global environment creates no Application, so this test creates it.
TEST(StatusItemChild, Run)
{
    const char* mode = std::getenv("CLANKTIDE_TRAY_CHILD");
    if (!mode) GTEST_SKIP() << "helper run only";
    // Static, so that the argument storage outlives this function; a Qt application refers to it
    // for as long as it exists.
    static int argc = 1;
    static char name[] = "clanktide-tray-child";
    static char* argv[] = {name, nullptr};
    Application& app = Application::create(argc, argv, "clanktide-tray-child");
    StatusItem item("CT");
    item.setToolTip("Clanktide quick controls");
    auto menu = std::make_shared<Menu>();
    menu->addItem("Open Clanktide");
    menu->addItem("Pause Match");
    menu->addSeparator();
    menu->addItem("Quit Clanktide", {"q", commandModifier});
    item.setMenu(menu);
    // Printed before the event loop runs. std::endl flushes, so the parent sees the line at once
    // although the output is a pipe.
    std::cout << "AVAILABLE:" << item.isAvailable() << std::endl;
    item.onActivate = [] { std::cout << "ACTIVATED" << std::endl; };
    // Repeats the state four times a second, so that a tray arriving later shows up in the output.
    // The Timer objects are locals and stay alive while run() blocks.
    Timer report =
        Timer::repeating(0.25, [&] { std::cout << "AVAILABLE:" << item.isAvailable() << std::endl; });
    // The mode is the lifetime in seconds as text: "2.5" ends the loop after 2.5 seconds.
    Timer stop = MainQueue::after(std::atof(mode), [&] { app.terminate(0); });
    app.run();
}

// Starts the helper child on the bus; it lives `seconds`.
void startChild(QProcess& child, const QString& bus, double seconds)
{
    // Starts from the full environment so that the display settings still reach the child; just
    // the bus and the two helper variables change.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("CLANKTIDE_TRAY_CHILD", QString::number(seconds));
    env.insert("CLANKTIDE_SHELL_CHILD", "tray");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StatusItemChild.Run"});
}

TEST(StatusItemTests, RegistersWithTheWatcherShowsItsToolTipAndActivates)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, "clanktide-fake-tray");
    ASSERT_TRUE(connection.isConnected());
    FakeWatcher watcher;
    // The object is in place before the name is claimed, so a child that reacts to the name finds
    // something to talk to.
    ASSERT_TRUE(connection.registerVirtualObject("/StatusNotifierWatcher", &watcher));
    ASSERT_TRUE(connection.registerService(watcherName));

    QProcess child;
    // The property reads and the Activate call below must all finish within these 2.5 seconds.
    startChild(child, bus.address, 2.5);
    ASSERT_TRUE(pump([&] { return !watcher.items.isEmpty(); }, 8000)) << "the item never registered";
    QString service = watcher.items.first();
    // BlockWithGui keeps this process's event loop running during the call. The fake watcher lives
    // here too, so a plain block could leave the child waiting for an answer from it.
    auto get = [&](const char* property) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                           "org.freedesktop.DBus.Properties", "Get");
        call << "org.kde.StatusNotifierItem" << property;
        return connection.call(call, QDBus::BlockWithGui, 3000);
    };
    QDBusMessage tip = get("ToolTip");
    ASSERT_EQ(tip.type(), QDBusMessage::ReplyMessage) << tip.errorMessage().toStdString();
    // (icon name, icon pixmaps, title, text)
    const QDBusArgument tipArgument =
        tip.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    // QDBusArgument is read strictly in order, so the pixmaps must be walked through to reach the
    // title and text behind them.
    tipArgument.beginStructure();
    tipArgument >> iconName;
    tipArgument.beginArray();
    while (!tipArgument.atEnd()) {
        tipArgument.beginStructure();
        int w, h;
        QByteArray bytes;
        tipArgument >> w >> h >> bytes;
        tipArgument.endStructure();
    }
    tipArgument.endArray();
    tipArgument >> title >> text;
    tipArgument.endStructure();
    // Joined, so the test passes whichever of the two fields carries the tip.
    EXPECT_EQ(title + text, "Clanktide quick controls");

    QDBusMessage icons = get("IconPixmap");
    ASSERT_EQ(icons.type(), QDBusMessage::ReplyMessage);
    const QDBusArgument iconArgument =
        icons.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    std::vector<int> sizes;
    iconArgument.beginArray();
    while (!iconArgument.atEnd()) {
        iconArgument.beginStructure();
        int w, h;
        QByteArray bytes;
        iconArgument >> w >> h >> bytes;
        iconArgument.endStructure();
        sizes.push_back(w);
    }
    iconArgument.endArray();
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 22), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 44), sizes.end());

    QDBusMessage activate = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                           "org.kde.StatusNotifierItem", "Activate");
    activate << 10 << 10;
    connection.call(activate, QDBus::BlockWithGui, 3000);
    // Waits for the child to exit so that its whole output is there to read.
    pump([&] { return child.state() == QProcess::NotRunning; }, 10000);
    std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("AVAILABLE:1"), std::string::npos) << out;
    EXPECT_NE(out.find("ACTIVATED"), std::string::npos) << out;
    connection.unregisterService(watcherName);
    QDBusConnection::disconnectFromBus("clanktide-fake-tray");
}

TEST(StatusItemTests, WithoutATrayItIsUnavailableAndAHostAppearingLaterGetsIt)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    QProcess child;
    // Lives longer than in the first test, since the host appears only partway through.
    startChild(child, bus.address, 4.5);
    // No tray at all: the child says so, silently.
    pump([&] { return child.bytesAvailable() > 0 || child.state() == QProcess::NotRunning; }, 5000);
    // Spans two of the child's 0.25 second reports while there is still no watcher.
    shell_testing::spin(500);
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, "clanktide-late-tray");
    FakeWatcher watcher;
    connection.registerVirtualObject("/StatusNotifierWatcher", &watcher);
    connection.registerService(watcherName);
    // An expectation, not an assertion, so that the child's output is still checked and shown when
    // registration fails.
    EXPECT_TRUE(pump([&] { return !watcher.items.isEmpty(); }, 5000)) << "the late host never got the item";
    pump([&] { return child.state() == QProcess::NotRunning; }, 10000);
    std::string out = child.readAllStandardOutput().toStdString();
    std::string err = child.readAllStandardError().toStdString();
    ASSERT_NE(out.find("AVAILABLE:"), std::string::npos) << out;
    // Eleven characters are the ten of "AVAILABLE:" and one digit, so this checks the first report
    // alone.
    EXPECT_EQ(out.substr(out.find("AVAILABLE:"), 11), "AVAILABLE:0");
    EXPECT_NE(out.find("AVAILABLE:1"), std::string::npos) << out;
    EXPECT_EQ(err.find("QSystemTrayIcon"), std::string::npos) << "nothing printed about the tray: " << err;
    connection.unregisterService(watcherName);
    QDBusConnection::disconnectFromBus("clanktide-late-tray");
}

} // namespace
} // namespace platform::shell
