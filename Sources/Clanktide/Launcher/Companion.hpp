#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace clanktide {

// The crossplay companion: a separate program installed beside the game, or its download page
// when it is not there. The hooks default to the desktop's; tests replace them.
struct Companion {
    // Relative to the game executable's folder.
    static constexpr const char* relativePath = "companion/clanktide-crossplay";

    std::function<std::filesystem::path()> executableFolder;
    // Throws on failure (the shell's error), as the workspace does.
    std::function<void(const std::string& path)> openApplication;
    std::function<bool(const std::string& url)> openURL;
    // Shown on a later turn of the main queue.
    std::function<void(const std::string& message)> presentError;

    static Companion desktop();
    // The coach service's base address and "/#downloads".
    static std::string downloadPage();

    // Starts the companion when it is a regular executable file; a companion that is there but is
    // no such file, or will not start, is reported. Without one the download page opens, and a
    // page that cannot open is reported too.
    void open() const;
};

} // namespace clanktide
