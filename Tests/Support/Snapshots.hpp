#pragma once

#include "Platform/Graphics/Bitmap.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <cstdlib>
#include <string>

namespace test_support {

// Writes a rendered image as <name>.png where CLANKTIDE_SNAPSHOTS names a folder, for looking at
// by eye; does nothing otherwise.
inline void keepSnapshot(const platform::graphics::Bitmap& image, const std::string& name)
{
    if (const char* folder = std::getenv("CLANKTIDE_SNAPSHOTS"))
        platform::graphics::writePng(image, std::string(folder) + "/" + name + ".png");
}

} // namespace test_support
