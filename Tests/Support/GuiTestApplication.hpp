#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace test_support {

// One GUI application for the whole run, on the display's own platform (X under xvfb-run), so
// windows are real windows. Each display test executable links ClanktideGuiTestSupport, which registers it.
class GuiApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (QGuiApplication::instance()) return;
        static int argc = 1;
        static char name[] = "clanktide-tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
};

// Runs the event loop until the window is exposed (or three seconds have passed); whether it is.
inline bool waitUntilExposed(QWindow& window)
{
    QElapsedTimer timer;
    timer.start();
    while (!window.isExposed() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return window.isExposed();
}

inline testing::Environment* registerGuiApplication()
{
    return testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);
}

} // namespace test_support
