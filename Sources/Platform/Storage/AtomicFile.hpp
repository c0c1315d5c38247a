#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace platform::storage {

// Whether a replaced file must also survive a crash (flushed to the disk before the rename), or
// only never be seen half written.
enum class Durability { visibleOnly, durable };

// Replaces the file at `path` whole: the bytes go into a temporary opened exclusively beside it,
// which is renamed over the path. A reader sees the old file or the new one, never a part; a
// symbolic link at the path is replaced, not followed. The new file gets `mode` less the umask.
// On failure the temporary is removed, the old file stays and std::system_error names the path.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode = 0644, Durability durability = Durability::durable);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text, mode_t mode = 0644,
                         Durability durability = Durability::durable);

} // namespace platform::storage
