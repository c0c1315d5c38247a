/*
 * Finds the companion program under the game executable's folder and starts it, or opens the
 * download page when nothing is there. desktop() fills the hooks with the platform's own calls,
 * and open() reaches the system through them, apart from its file checks. Problems end as one
 * message passed to presentError.
 */
#include "Clanktide/Launcher/Companion.hpp"

#include "Platform/Shell/Alert.hpp"
#include "Platform/Shell/MainQueue.hpp"
#include "Platform/Shell/Workspace.hpp"

#include <unistd.h>

#include <exception>
#include <system_error>

#ifndef CLANKTIDE_COACH_SERVICE
#define CLANKTIDE_COACH_SERVICE "https://coach.clanktide.invalid"
#endif

namespace clanktide {

namespace fs = std::filesystem;

Companion Companion::desktop()
{
    Companion companion;
    companion.executableFolder = [] {
        // The link names the running binary, so the folder doesn't depend on the working
        // directory. A failed read gives an empty path, which open() treats as no companion.
        std::error_code error;
        fs::path exe = fs::read_symlink("/proc/self/exe", error);
        return error ? fs::path() : exe.parent_path();
    };
    companion.openApplication = [](const std::string& path) {
        platform::shell::Workspace::openApplication(path);
    };
    companion.openURL = [](const std::string& url) { return platform::shell::Workspace::open(url); };
    companion.presentError = [](const std::string& message) {
        // The message is captured by value because the block runs after the caller's string may be
        // gone.
        platform::shell::MainQueue::async([message] { platform::shell::Alert::presentError(message); });
    };
    return companion;
}

std::string Companion::downloadPage()
{
    std::string base = CLANKTIDE_COACH_SERVICE;
    // A base ending in two slashes loses both, so exactly one stands before the fragment.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/#downloads";
}

void Companion::open() const
{
    auto report = [this](const std::string& message) {
        if (presentError) presentError(message);
    };
    fs::path folder = executableFolder ? executableFolder() : fs::path();
    fs::path path = folder.empty() ? fs::path() : folder / relativePath;

    std::error_code error;
    fs::file_status status =
        path.empty() ? fs::file_status(fs::file_type::not_found) : fs::status(path, error);
    if (!fs::exists(status)) {
        std::string page = downloadPage();
        if (!openURL || !openURL(page))
            report("The companion's download page " + page + " could not be opened.");
        return;
    }
    // Directories usually carry the execute bit too, so the access check alone would let one
    // through.
    if (!fs::is_regular_file(status) || ::access(path.c_str(), X_OK) != 0) {
        report("The companion at " + path.string() + " is not a program that can be started.");
        return;
    }
    try {
        if (openApplication) openApplication(path.string());
    } catch (const std::exception& failure) {
        report(failure.what());
    }
}

} // namespace clanktide
