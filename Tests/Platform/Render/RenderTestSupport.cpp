#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// One GUI application for the whole run, on the display's own platform (X under xvfb-run), so
// windows are real windows.
class GuiApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (QGuiApplication::instance()) return;
        static int argc = 1;
        static char name[] = "render-tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
};

const auto* environment = testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

} // namespace
