#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace test_support {

// One GUI application for the whole run, on the display's own platform (X under xvfb-run), so
// windows are real windows. Each display test executable registers it once.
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

inline testing::Environment* registerGuiApplication()
{
    return testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);
}

} // namespace test_support
