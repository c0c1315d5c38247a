#include "Platform/Shell/Application.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One shell application for the whole run, on the display's own platform (X under xvfb-run).
// Helper runs of this executable (a child that must start without a display) skip it.
class ShellApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv("CLANKTIDE_SHELL_CHILD")) return;
        static int argc = 1;
        static char name[] = "clanktide-shell-tests";
        static char* argv[] = {name, nullptr};
        platform::shell::Application::create(argc, argv, "clanktide-tests");
    }
};

const auto* environment = testing::AddGlobalTestEnvironment(new ShellApplicationEnvironment);

} // namespace
