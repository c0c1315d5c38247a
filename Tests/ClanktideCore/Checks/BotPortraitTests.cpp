/*
 * Checks the two bot portraits as bitmaps, PNG bytes and files. The flag picks the machine: true
 * draws kilnjaw, false slagbar. Pixel tests sample a few points and compare colours by distance,
 * and the file test points CLANKTIDE_SNAPSHOT_DIR at a temporary folder before asking for paths.
 */
#include "ClanktideCore/Checks/BotPortrait.hpp"
#include "ClanktideCore/Theme/Palette.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace clanktide;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::Pixel;

namespace {

namespace fs = std::filesystem;

// A pixel counted from the top-left, as an image viewer shows it.
Pixel fromTop(const Bitmap& image, int x, int y) { return image.at(x, image.height() - 1 - y); }

// Straight-line distance over red, green and blue; alpha is left out.
double distance(Pixel p, Color c)
{
    Color q = p.color();
    return std::hypot(q.red - c.red, q.green - c.green, q.blue - c.blue);
}

const Color background = Color::rgb8(44, 49, 54);

} // namespace

TEST(BotPortrait, BothPortraitsAreOpaqueOnGraphite)
{
    for (bool kilnjaw : {true, false}) {
        Bitmap image = BotPortrait::image(kilnjaw);
        ASSERT_EQ(image.width(), 640);
        ASSERT_EQ(image.height(), 640);
        for (auto corner : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 639}, std::pair{639, 639}})
            EXPECT_EQ(image.at(corner.first, corner.second), (Pixel{44, 49, 54, 255})) << kilnjaw;
        // One flag for the whole image, so a bad portrait gives one failure and not up to 640 ×
        // 640 = 409,600.
        bool opaque = true;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque = opaque && image.at(x, y).a == 255;
        EXPECT_TRUE(opaque) << kilnjaw;
    }
}

TEST(BotPortrait, TheMachinesStandWhereTheirPartsAreDrawn)
{
    // Each sampled pixel only has to be nearer to its part's colour than to the background, which
    // leaves room for shading.
    Bitmap kilnjaw = BotPortrait::image(true);
    // The body's plain face and the drum.
    EXPECT_LT(distance(fromTop(kilnjaw, 242, 444), Palette::titanium()),
              distance(fromTop(kilnjaw, 242, 444), background));
    EXPECT_LT(distance(fromTop(kilnjaw, 320, 111), Palette::temper()),
              distance(fromTop(kilnjaw, 320, 111), background));
    Bitmap slagbar = BotPortrait::image(false);
    // The bar's end.
    EXPECT_LT(distance(fromTop(slagbar, 133, 320), Palette::tooth()),
              distance(fromTop(slagbar, 133, 320), background));
}

TEST(BotPortrait, TwoRunsGiveTheSameBytes)
{
    EXPECT_EQ(BotPortrait::png(true), BotPortrait::png(true));
    EXPECT_EQ(BotPortrait::png(false), BotPortrait::png(false));
    // Catches a flag that has no effect, which the two checks above would not notice.
    EXPECT_NE(BotPortrait::png(true), BotPortrait::png(false));
}

TEST(BotPortrait, CropsGoToTheChosenFolderOrTheCurrentOne)
{
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("clanktide-crops-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ::setenv("CLANKTIDE_SNAPSHOT_DIR", folder.c_str(), 1);
    EXPECT_EQ(BotPortrait::kilnjawPath(), (folder / "phase0-metal-kilnjaw.png").string());
    auto [kilnjaw, slagbar] = BotPortrait::writeCrops();
    EXPECT_EQ(slagbar, (folder / "phase0-metal-slagbar.png").string());
    EXPECT_EQ(platform::graphics::readImage(kilnjaw).width(), 640);
    EXPECT_EQ(platform::graphics::readImage(slagbar).height(), 640);

    // A directory in the slagbar file's way: the error passes on and kilnjaw's file stays.
    fs::remove(slagbar);
    // A file can't be opened for writing where a directory stands, so writing the second crop
    // fails.
    fs::create_directory(slagbar);
    EXPECT_THROW(BotPortrait::writeCrops(), std::exception);
    EXPECT_TRUE(fs::is_regular_file(kilnjaw));

    ::setenv("CLANKTIDE_SNAPSHOT_DIR", "", 1);
    EXPECT_EQ(fs::path(BotPortrait::slagbarPath()).parent_path(), fs::current_path());
    ::unsetenv("CLANKTIDE_SNAPSHOT_DIR");
    // Also removes the directory put in the slagbar file's place.
    fs::remove_all(folder);
}

TEST(BotPortrait, ErrorsCarryTheirCodeAndText)
{
    EXPECT_STREQ(PortraitError(PortraitError::canvasFailed).what(),
                 "Clanktide error 3: the portrait canvas could not be made");
    EXPECT_STREQ(PortraitError(PortraitError::encodingFailed).what(),
                 "Clanktide error 4: the portrait could not be encoded");
    // A bare 4 is the code of encodingFailed, as the text above shows.
    EXPECT_EQ(PortraitError(4).code(), 4);
}
