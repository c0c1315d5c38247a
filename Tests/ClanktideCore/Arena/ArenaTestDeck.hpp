#pragma once

#include "ClanktideCore/Arena/ArenaFloor.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace arena_test {

// A small deck image of its own for each test run, so tests do not depend on the built one.
inline std::filesystem::path writeTestDeck(int width = 64, int height = 40)
{
    auto folder = std::filesystem::temp_directory_path() / ("clanktide-arena-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto file = folder / ("deck-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
    platform::graphics::Bitmap image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto v = std::uint8_t(40 + (x * 7 + y * 3) % 16);
            image.at(x, y) = {v, std::uint8_t(v + 5), std::uint8_t(v + 10), 255};
        }
    platform::graphics::writeJpeg(image, file.string(), 0.9);
    return file;
}

// Points the floor at the test deck for the life of the fixture and starts with an empty cache.
struct UseTestDeck {
    explicit UseTestDeck(const std::filesystem::path& file)
    {
        clanktide::ArenaFloor::setImageFileForTesting(file);
        clanktide::ArenaFloor::forgetCachedFloors();
    }
    ~UseTestDeck()
    {
        clanktide::ArenaFloor::setImageFileForTesting(std::nullopt);
        clanktide::ArenaFloor::forgetCachedFloors();
    }
};

} // namespace arena_test
