/*
 * Lets a test wait for asynchronous work by turning Qt's event loop on the calling thread until a
 * condition holds or time runs out. The application that the loop needs is registered during
 * static initialisation, so GoogleTest sets it up before the first test.
 */
#include "Support/NetLoop.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace net_test {

namespace {
class CoreApplication : public testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance()) return;
        // Static because QCoreApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "clanktide-net-tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
};
const auto* environment = testing::AddGlobalTestEnvironment(new CoreApplication);
} // namespace

bool runUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again, so a condition met by the last batch of events still counts.
    return done();
}

void runFor(double seconds)
{
    runUntil([] { return false; }, seconds);
}

std::optional<platform::net::HttpResult> exchange(platform::net::HttpTransport& client,
                                                  platform::net::HttpRequest request, double seconds)
{
    std::optional<platform::net::HttpResult> result;
    auto token = client.send(std::move(request), [&](platform::net::HttpResult r) { result = std::move(r); });
    runUntil([&] { return result.has_value(); }, seconds);
    return result;
}

} // namespace net_test
