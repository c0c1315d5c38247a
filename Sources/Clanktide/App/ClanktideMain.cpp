#include "Clanktide/App/ClanktideMain.hpp"

#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/LaunchOptions.hpp"
#include "Clanktide/App/StartupTrace.hpp"
#include "ClanktideCore/Checks/SelfCheck.hpp"
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Shell/ShellError.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace clanktide::ClanktideMain {

using namespace platform::shell;

namespace {

void printError(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Without a display the options are still checked, against no screens, so each command line
// gets the line its first fault earns; only then does the missing display count.
int withoutDisplay(const std::vector<std::string>& arguments, const CheckpointToolsFactory& tools)
{
    auto services = AppDelegate::Services::standard();
    services.terminate = {};
    services.makeCheckpointTools = tools;
    auto delegate = std::make_shared<AppDelegate>(std::move(services));
    if (delegate->applicationWillFinishLaunching(arguments, {})) return 1;
    if (delegate->options.cropMode) {
        delegate->applicationDidFinishLaunching();
        return delegate->exitStatus().value_or(1);
    }
    printError(std::string(launch_failure::noDisplay));
    return 1;
}

} // namespace

int main(const std::vector<std::string>& arguments, CheckpointToolsFactory tools)
{
    startup_trace::mark("main");
    if (arguments.size() == 3 && arguments[1] == "--write-app-icon") {
        try {
            BrandMark::writeIcon(arguments[2]);
            return 0;
        } catch (const std::exception& error) {
            printError(std::string("App icon export failed: ") + error.what());
            return 1;
        }
    }
    // Before any application object: the self-check needs no display, GPU or audio device.
    if (std::find(arguments.begin(), arguments.end(), "--self-check") != arguments.end()) {
        if (auto failure = SelfCheck::run()) {
            printError("CLANKTIDE_FAIL " + *failure);
            return 1;
        }
        std::fputs("CLANKTIDE_SELF_CHECK_OK\n", stdout);
        std::fflush(stdout);
        return 0;
    }

    // The toolkit takes its own options out of the array it is given: it gets a copy.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(copies.size());

    Application* app = nullptr;
    try {
        app = &Application::create(argc, argv.data(), "game.clanktide");
    } catch (const ShellError& error) {
        if (error.code() != ShellErrorCode::noDisplay) {
            printError(std::string("CLANKTIDE_FAIL ") + error.what());
            return 1;
        }
        return withoutDisplay(arguments, tools);
    }
    app->setActivationPolicy(LaunchOptions::hasFlag(arguments, "--native-render-output")
                                 ? ActivationPolicy::prohibited
                                 : ActivationPolicy::regular);
    app->setIconImage(BrandMark::icon());

    // The application refers to its controller only through callbacks; this frame keeps it alive.
    auto services = AppDelegate::Services::standard();
    services.makeCheckpointTools = std::move(tools);
    auto delegate = std::make_shared<AppDelegate>(std::move(services));
    if (delegate->applicationWillFinishLaunching(arguments, Screen::screens())) return 1;
    if (!delegate->applicationDidFinishLaunching()) return delegate->exitStatus().value_or(1);
    return app->run();
}

} // namespace clanktide::ClanktideMain
