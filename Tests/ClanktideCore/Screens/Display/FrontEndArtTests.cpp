/*
 * Runs the front-end art generator twice as a separate program and checks that both runs write
 * identical files. Each file of the first run is matched with the second by its path relative to
 * the folder, then decoded: the jpg must be 1600 × 1000, and each portrait 512 × 512 with clear
 * corners, a mostly solid middle and a centred machine.
 */
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using platform::graphics::Bitmap;
namespace fs = std::filesystem;

namespace {

std::string bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The generator into a fresh folder, as the build runs it (this test already has a display).
fs::path generate(const std::string& name)
{
    const fs::path folder =
        fs::temp_directory_path() / ("clanktide-art-" + std::to_string(::getpid()) + "-" + name);
    // Clearing the folder first means a leftover file can't stand in for one the generator failed
    // to write.
    fs::remove_all(folder);
    // Software rendering keeps the GPU's differences out of the pixels, and the single quotes let
    // the paths hold spaces.
    const std::string command = std::string("LIBGL_ALWAYS_SOFTWARE=1 '") + CLANKTIDE_FRONTEND_ART_TOOL +
                                "' '" + folder.string() + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

std::vector<fs::path> files(const fs::path& folder)
{
    std::vector<fs::path> found{folder / "pit.jpg"};
    for (clanktide::BotKind kind : clanktide::BotKind::allCases())
        found.push_back(folder / "RigPortraits" / (std::string(kind.rawValue()) + ".png"));
    return found;
}

} // namespace

TEST(FrontEndArt, WritesTheSameSixteenFilesEveryRun)
{
    const fs::path a = generate("a"), b = generate("b");
    for (const fs::path& file : files(a)) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(bytes(file), bytes(b / fs::relative(file, a)));
        const Bitmap image = platform::graphics::readImage(file.string());
        if (file.extension() == ".jpg") {
            EXPECT_EQ(image.width(), 1600);
            EXPECT_EQ(image.height(), 1000);
            continue;
        }
        ASSERT_EQ(image.width(), 512);
        ASSERT_EQ(image.height(), 512);
        for (auto [x, y] : {std::pair{0, 0}, {511, 0}, {0, 511}, {511, 511}, {4, 4}, {507, 507}})
            EXPECT_EQ(image.at(x, y).a, 0) << x << "," << y;
        int opaque = 0;
        for (int y = 226; y < 286; ++y)
            for (int x = 226; x < 286; ++x)
                opaque += image.at(x, y).a > 200;
        EXPECT_GT(opaque, 60 * 60 / 2);
        // The machine's box fills about 88 % of the square on its long side, centred.
        int left = 512, right = -1, bottom = 512, top = -1;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (image.at(x, y).a > 8)
                    left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y),
                    top = std::max(top, y);
        // Both ends are pixels inside the box, hence the + 1: columns 31 to 480 make 450, close to
        // 0.88 × 512 = 450.56, and their centre is (31 + 480 + 1) / 2 = 256.
        EXPECT_NEAR(std::max(right + 1 - left, top + 1 - bottom), 0.88 * 512, 6);
        EXPECT_NEAR((left + right + 1) / 2.0, 256, 4);
        EXPECT_NEAR((bottom + top + 1) / 2.0, 256, 4);
    }
    fs::remove_all(a);
    fs::remove_all(b);
}
