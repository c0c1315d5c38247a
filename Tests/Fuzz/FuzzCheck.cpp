/*
 * Makes uniquely named folders and keeps their paths in one function-local static, whose
 * destructor deletes them at normal exit.
 */
#include "FuzzCheck.hpp"

#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Removes the scratch folders when the process ends.
struct ScratchFolders {
    std::vector<fs::path> made;
    ~ScratchFolders()
    {
        std::error_code ignored;
        // The error-code overload reports failures without throwing, which would terminate the
        // process from a destructor.
        for (const fs::path& folder : made)
            fs::remove_all(folder, ignored);
    }
};

} // namespace

std::filesystem::path scratchFolder(std::string_view name)
{
    static ScratchFolders folders;
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // mkdtemp overwrites the six X's in place, so afterwards the string holds the real path.
    std::string pattern = (base / ("clanktide-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    folders.made.push_back(pattern);
    return pattern;
}

} // namespace fuzz
