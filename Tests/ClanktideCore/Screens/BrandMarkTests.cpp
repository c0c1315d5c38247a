/*
 * Checks the icon that BrandMark::writeIcon puts on disk by reading it back and sampling its
 * pixels. The fixture gives each test a folder that is removed afterwards. One test measures the
 * picture against the mark's 80-unit grid, one compares the bytes of two writes, and one expects a
 * failed write to name its path and create nothing.
 */
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Theme/PitTheme.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace clanktide;
using platform::graphics::Bitmap;
using platform::graphics::Color;
using platform::graphics::ImageFileError;
using platform::graphics::Pixel;
namespace fs = std::filesystem;

namespace {

class IconFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("clanktide-icon-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
};

// Pixels counted from the image's top-left, as an image viewer shows them.
Color fromTop(const Bitmap& image, int x, int y) { return image.at(x, image.height() - 1 - y).color(); }

// Each channel may be off by just under 0.02, about 5 steps of 255, which leaves room for rounding
// to 8 bits.
bool near(Color a, Color b)
{
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 &&
           std::abs(a.blue - b.blue) < 0.02 && std::abs(a.alpha - b.alpha) < 0.02;
}

} // namespace

TEST_F(IconFile, DecodesToTheMarkOnTheDarkSquare)
{
    const fs::path path = folder / "icon.png";
    BrandMark::writeIcon(path.string());
    const Bitmap image = platform::graphics::readImage(path.string());
    ASSERT_EQ(image.width(), 1024);
    ASSERT_EQ(image.height(), 1024);

    EXPECT_EQ(fromTop(image, 5, 5).alpha, 0);
    EXPECT_TRUE(near(fromTop(image, 60, 512), PitTheme::base()));
    // The samples in the mark follow its grid, where one unit is 804 / 80 = 10.05 pixels: x 512 is
    // 110 + 40 × 10.05, y 432 is close to grid 32 and y 773 to grid 66. At x 437, near grid 32.5,
    // the dark base has to show.
    EXPECT_TRUE(near(fromTop(image, 512, 432), Color::white()));
    EXPECT_TRUE(near(fromTop(image, 437, 432), PitTheme::base()));
    EXPECT_TRUE(near(fromTop(image, 512, 773), PitTheme::orange()));

    // The rounded square spans 32…992: its straight edges at the middle, nothing past them.
    EXPECT_EQ(fromTop(image, 31, 512).alpha, 0);
    EXPECT_EQ(fromTop(image, 992, 512).alpha, 0);
    EXPECT_EQ(fromTop(image, 512, 31).alpha, 0);
    EXPECT_EQ(fromTop(image, 512, 992).alpha, 0);
    EXPECT_TRUE(near(fromTop(image, 32, 512), PitTheme::base()));
    EXPECT_TRUE(near(fromTop(image, 991, 512), PitTheme::base()));
    // The corners are rounded by 190: just inside the square's corner is still transparent.
    EXPECT_EQ(fromTop(image, 40, 40).alpha, 0);

    // The mark spans 110…914: the ears reach x = 110 + 3 × 804 / 80 and 110 + 77 × 804 / 80 at
    // grid y 42; the face's top is at 110 + 8 × 804 / 80; the jaw's bottom at 110 + 74 × 804 / 80.
    int left = 1024, right = -1, top = 1024, bottom = -1;
    // The bounds start inside out, so the first hit sets all four and an image without a mark
    // fails the checks below. The alpha test drops the square's blended rim, which could also
    // differ from the base colour.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            if (!near(fromTop(image, x, y), PitTheme::base()) && fromTop(image, x, y).alpha > 0.99) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The four expected values come to about 140.2, 883.9, 190.4 and 853.7.
    EXPECT_NEAR(left, 110 + 3 * 804.0 / 80, 2);
    EXPECT_NEAR(right, 110 + 77 * 804.0 / 80, 2);
    EXPECT_NEAR(top, 110 + 8 * 804.0 / 80, 2);
    EXPECT_NEAR(bottom, 110 + 74 * 804.0 / 80, 2);
}

TEST_F(IconFile, TwoWritesGiveTheSameBytes)
{
    BrandMark::writeIcon((folder / "a.png").string());
    BrandMark::writeIcon((folder / "b.png").string());
    const std::string a = bytes(folder / "a.png");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, bytes(folder / "b.png"));
}

TEST_F(IconFile, AMissingFolderIsTheFileErrorAndLeavesNothing)
{
    const fs::path path = folder / "missing" / "icon.png";
    try {
        BrandMark::writeIcon(path.string());
        FAIL() << "wrote into a missing folder";
    } catch (const BrandError&) {
        FAIL() << "a file error came out as the brand error";
    } catch (const ImageFileError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
}
