/*
 * Finds the source root and folds the tree's paths and contents into one hash that does not depend
 * on where the tree lies or how the file system lists it.
 */
#include "Clanktide/Diagnostics/SourceDigest.hpp"

#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace clanktide::SourceDigest {

namespace fs = std::filesystem;

fs::path root()
{
    // An empty variable counts as unset.
    if (const char* overridden = std::getenv("CLANKTIDE_SOURCE_ROOT"); overridden && *overridden)
        return overridden;
    return CLANKTIDE_BUILT_SOURCE_ROOT;
}

std::string sha256(const fs::path& root)
{
    std::vector<std::string> files;
    try {
        const fs::path sources = root / "Sources";
        for (auto it = fs::recursive_directory_iterator(sources); it != fs::recursive_directory_iterator();
             ++it) {
            if (!it->is_regular_file()) continue;
            const std::string extension = it->path().extension().string();
            if (extension == ".cpp" || extension == ".hpp")
                files.push_back(it->path().lexically_relative(root).generic_string());
        }
    } catch (const fs::filesystem_error&) {
        throw NativeRenderExport::Failure("Source provenance unavailable");
    }
    files.push_back("CMakeLists.txt");
    // Directory iteration has no fixed order, so without the sort equal trees could hash
    // differently.
    std::sort(files.begin(), files.end());

    platform::storage::Sha256 hash;
    for (const std::string& file : files) {
        // The NUL marks where the path ends and the contents begin; c_str() guarantees that the
        // extra byte is there.
        hash.update(std::string_view(file.c_str(), file.size() + 1)); // the path and its NUL
        hash.updateWithFile(root / file);
    }
    return platform::storage::Sha256::hex(hash.finish());
}

} // namespace clanktide::SourceDigest
