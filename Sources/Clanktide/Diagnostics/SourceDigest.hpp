#pragma once

#include <filesystem>
#include <string>

namespace clanktide {

// The digest of the game's own source tree, so an exported picture names the code that drew it.
namespace SourceDigest {

// The folder fixed when the game was built, unless CLANKTIDE_SOURCE_ROOT names another.
std::filesystem::path root();

// One SHA-256 over every ".cpp" and ".hpp" file below `<root>/Sources` and `<root>/CMakeLists.txt`,
// sorted by their paths relative to the root ("/" separators, byte order): for each, that path, a
// NUL, then the file's bytes. 64 lower-case hex digits. Throws NativeRenderExport::Failure
// "Source provenance unavailable" when the folder cannot be listed, and std::system_error when a
// file cannot be read.
std::string sha256(const std::filesystem::path& root);

} // namespace SourceDigest

} // namespace clanktide
