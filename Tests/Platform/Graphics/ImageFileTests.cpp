/*
 * Checks that images survive being written and read back, as PNG and JPEG files and as PNG in
 * memory, and that bad input and failed writes raise typed errors. The fixture gives each test an
 * empty directory of its own and deletes it afterwards, so listing the directory shows whether a
 * write left a stray file. Most comparisons use one small premultiplied bitmap, with a tolerance
 * for colour but none for alpha.
 */
#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::graphics;
namespace fs = std::filesystem;

namespace {

class ImageFileTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("clanktide-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can repeat between runs, so a run that ended before TearDown may have left this
        // same directory; old files in it would upset the checks on entries().
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const char* name) const { return (dir / name).string(); }
    void writeBytes(const std::string& path, const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, and the tests compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// Rows differ so a flipped file shows; alphas are low so premultiplying twice would show.
Bitmap sample()
{
    Bitmap b(3, 2);
    b.at(0, 0) = {255, 0, 0, 255};
    // Colour is premultiplied, so no channel exceeds its alpha. Here red 10 at alpha 20 is about
    // 128 when straight (10 * 255 / 20); multiplied by alpha a second time it would drop to about
    // 1, far outside the tolerance of 1.
    b.at(1, 0) = {10, 0, 0, 20};
    b.at(2, 0) = {0, 0, 0, 0};
    b.at(0, 1) = {0, 60, 0, 128};
    b.at(1, 1) = {0, 0, 200, 200};
    b.at(2, 1) = {3, 2, 1, 4};
    return b;
}

void expectClose(const Bitmap& a, const Bitmap& b, int tolerance)
{
    // A failed ASSERT returns from this helper, which keeps the loops from reading outside the
    // smaller bitmap.
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            Pixel p = a.at(x, y), q = b.at(x, y);
            EXPECT_LE(std::abs(p.r - q.r), tolerance) << x << "," << y;
            EXPECT_LE(std::abs(p.g - q.g), tolerance) << x << "," << y;
            EXPECT_LE(std::abs(p.b - q.b), tolerance) << x << "," << y;
            // Only colour is divided by alpha and multiplied back on its way through a
            // straight-alpha PNG, so only colour may be off by rounding.
            EXPECT_EQ(p.a, q.a) << x << "," << y;
        }
}

} // namespace

TEST_F(ImageFileTests, PngRoundTripKeepsPremultipliedPixels)
{
    Bitmap original = sample();
    writePng(original, file("a.png"));
    expectClose(readImage(file("a.png")), original, 1);
    auto bytes = encodePng(original);
    expectClose(decodeImage(bytes, "memory"), original, 1);
    // Straight RGBA: colour type 6 in the header.
    ASSERT_GT(bytes.size(), 26u);
    // The 8-byte signature is followed by the IHDR chunk's length (4), type (4), width (4), height
    // (4) and bit depth (1), which puts the colour type at index 25.
    EXPECT_EQ(bytes[25], 6);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.png"});
}

TEST_F(ImageFileTests, JpegIsWrittenAtAQualityAndReadUpright)
{
    Bitmap image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.at(x, y) = y < 8 ? Pixel{200, 40, 40, 255} : Pixel{40, 40, 200, 255};
    writeJpeg(image, file("low.jpg"), 0.1);
    writeJpeg(image, file("high.jpg"), 1.0);
    EXPECT_LT(fs::file_size(file("low.jpg")), fs::file_size(file("high.jpg")));
    Bitmap back = readImage(file("high.jpg"));
    EXPECT_GT(back.at(4, 2).r, 150); // the bottom half stays at the bottom
    EXPECT_GT(back.at(4, 13).b, 150);
    // JPEG stores no alpha, so reading one has to yield opaque pixels.
    EXPECT_EQ(back.at(4, 13).a, 255);
}

TEST_F(ImageFileTests, BadFilesGiveTypedErrorsNamingTheFile)
{
    writePng(sample(), file("good.png"));
    std::ifstream in(file("good.png"), std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    // Half the file still holds the PNG signature, so it is recognised and then fails as
    // malformed; the text and the empty file match no known format and fail earlier, with a
    // different code.
    writeBytes(file("truncated.png"), png.substr(0, png.size() / 2));
    writeBytes(file("text.png"), "not an image at all");
    writeBytes(file("empty.png"), "");
    struct Case {
        std::string path;
        ImageFileError::Code code;
    };
    const Case cases[] = {{file("missing.png"), ImageFileError::Code::notFound},
                          {dir.string(), ImageFileError::Code::unreadable},
                          {file("truncated.png"), ImageFileError::Code::malformed},
                          {file("text.png"), ImageFileError::Code::unsupportedFormat},
                          {file("empty.png"), ImageFileError::Code::unsupportedFormat}};
    for (const Case& c : cases) {
        try {
            readImage(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const ImageFileError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path << ": " << e.what();
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos);
            EXPECT_FALSE(e.cause().empty());
        }
    }
}

TEST_F(ImageFileTests, FailedWritesLeaveNoPartialFileAndKeepTheOldOne)
{
    writePng(sample(), file("keep.png"));
    auto before = fs::file_size(file("keep.png"));
    // An empty bitmap cannot be written, and the unchanged size shows that the failure came
    // without truncating the file already there.
    EXPECT_THROW(writePng(Bitmap(), file("keep.png")), ImageFileError);
    EXPECT_EQ(fs::file_size(file("keep.png")), before);
    fs::create_directory(dir / "folder");
    // A directory already holds this name, so the finished image cannot take its place.
    EXPECT_THROW(writePng(sample(), file("folder")), ImageFileError);
    try {
        writeJpeg(sample(), file("no/such/dir/x.jpg"), 0.8);
        ADD_FAILURE();
    } catch (const ImageFileError& e) {
        EXPECT_EQ(e.code(), ImageFileError::Code::writeFailed);
    }
    // Any temporary file left by the three failed writes would appear in this list.
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "keep.png"}));
    expectClose(readImage(file("keep.png")), sample(), 1);
}
