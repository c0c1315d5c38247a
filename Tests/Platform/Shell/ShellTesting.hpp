#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace shell_testing {

// Runs the event loop until `done` or the time is up; whether it is done.
inline bool pump(const std::function<bool()>& done, int milliseconds = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop for a while.
inline void spin(int milliseconds)
{
    pump([] { return false; }, milliseconds);
}

} // namespace shell_testing
