#include "Clanktide/Diagnostics/SourceDigest.hpp"

#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace clanktide::SourceDigest {

namespace fs = std::filesystem;

namespace {

void feedFile(platform::storage::Sha256& hash, const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::system_error(errno ? errno : ENOENT, std::generic_category(),
                                "cannot read " + path.string());
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        hash.update(std::string_view(buffer.data(), std::size_t(in.gcount())));
    }
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + path.string());
}

} // namespace

fs::path root()
{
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
    std::sort(files.begin(), files.end());

    platform::storage::Sha256 hash;
    for (const std::string& file : files) {
        hash.update(std::string_view(file.c_str(), file.size() + 1)); // the path and its NUL
        feedFile(hash, root / file);
    }
    return platform::storage::Sha256::hex(hash.finish());
}

} // namespace clanktide::SourceDigest
