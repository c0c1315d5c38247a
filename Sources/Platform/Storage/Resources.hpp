#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::storage {

// The folders resources are looked up in, in order: $CLANKTIDE_RESOURCES when set, the
// application's Resources/ beside the executable, then the game library's own. Folders that do
// not exist are left out.
std::vector<std::filesystem::path> resourceFolders();

// The first file at `relativePath` ("LauncherArt/Fonts/Geist-Regular.ttf") in the folders; none
// when no folder has it, or when the path is absolute or climbs out with "..".
std::optional<std::filesystem::path> findResource(std::string_view relativePath);
std::optional<std::filesystem::path> findResource(std::string_view relativePath,
                                                  const std::vector<std::filesystem::path>& folders);
// The resource `name`.`extension` in `subdirectory`, as the game names them.
std::optional<std::filesystem::path> findResource(std::string_view name, std::string_view extension,
                                                  std::string_view subdirectory);

} // namespace platform::storage
