#include "FuzzCheck.hpp"

#include <stdlib.h>
#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

std::filesystem::path scratchFolder(std::string_view name)
{
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / ("clanktide-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    return pattern;
}

} // namespace fuzz
