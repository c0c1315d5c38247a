/*
 * Finds read-only game files by trying a relative path in an ordered list of folders and taking
 * the first regular file. The folder list is rebuilt for each lookup that isn't given one, and the
 * lookups all end in the overload that takes the list, where the path is checked before the disk
 * is touched.
 */
#include "Platform/Storage/Resources.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform::storage {

namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& p)
{
    std::error_code error;
    return !p.empty() && fs::is_directory(p, error);
}

fs::path executableFolder()
{
    std::error_code error;
    // The link names the running program wherever it was started from, so the working directory
    // plays no part.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

// Resource names come from the game, but a name must never reach outside its folder.
bool staysInside(const fs::path& relative)
{
    if (relative.empty() || relative.has_root_path()) return false;
    // Compares whole components: "a/../b" is refused though it would stay inside, while "a..b"
    // passes.
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return true;
}

} // namespace

std::vector<fs::path> resourceFolders()
{
    std::vector<fs::path> folders;
    auto add = [&](const fs::path& p) {
        if (isFolder(p)) folders.push_back(p);
    };
    if (const char* chosen = std::getenv("CLANKTIDE_RESOURCES"); chosen && *chosen) add(chosen);
    if (fs::path beside = executableFolder(); !beside.empty()) add(beside / "Resources");
#ifdef CLANKTIDE_LIBRARY_RESOURCES
    add(CLANKTIDE_LIBRARY_RESOURCES);
#endif
    return folders;
}

std::optional<fs::path> findResource(std::string_view relativePath, const std::vector<fs::path>& folders)
{
    fs::path relative{std::string(relativePath)};
    if (!staysInside(relative)) return std::nullopt;
    for (const fs::path& folder : folders) {
        fs::path candidate = folder / relative;
        std::error_code error;
        // The error-code form doesn't throw, so a folder that can't be examined counts as a miss
        // and the next one is tried.
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> findResource(std::string_view relativePath)
{
    return findResource(relativePath, resourceFolders());
}

std::optional<fs::path> findResource(std::string_view name, std::string_view extension,
                                     std::string_view subdirectory)
{
    std::string file(name);
    if (!extension.empty()) file += "." + std::string(extension);
    // "Geist-Regular", "ttf" and "LauncherArt/Fonts" give "LauncherArt/Fonts/Geist-Regular.ttf".
    fs::path relative = subdirectory.empty() ? fs::path(file) : fs::path(std::string(subdirectory)) / file;
    return findResource(relative.string());
}

} // namespace platform::storage
