/*
 * Checks the painted arena deck through the JPEG files it ends up in. The deck is painted and
 * encoded twice to compare bytes, then one file is decoded to test its size, average colour and
 * surface detail. Detail is judged against a plain plate saved at the same quality, so compression
 * noise alone can't pass.
 */
#include "ArenaDeck/DeckPainter.hpp"

#include "Platform/Graphics/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using platform::graphics::Bitmap;

namespace {

std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Mean of the local variance of brightness over 8 × 8 blocks, in 8-bit units squared.
double localVariance(const Bitmap& image)
{
    double total = 0;
    int blocks = 0;
    // Stops at the last whole block: a strip narrower than 8 pixels at the far edges is left out.
    for (int by = 0; by + 8 <= image.height(); by += 8)
        for (int bx = 0; bx + 8 <= image.width(); bx += 8) {
            double sum = 0, squares = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const auto& p = image.at(x, y);
                    double v = (p.r + p.g + p.b) / 3.0;
                    sum += v;
                    squares += v * v;
                }
            // Mean of the squares less the square of the mean. A block half at 10 and half at 14
            // gives 148 - 144 = 4.
            total += squares / 64 - (sum / 64) * (sum / 64);
            ++blocks;
        }
    return total / blocks;
}

} // namespace

TEST(ArenaDeck, TwoRunsWriteTheSameBytesOfADarkSteelDeck)
{
    auto folder = std::filesystem::temp_directory_path() / ("clanktide-deck-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto first = folder / "a.jpg", second = folder / "b.jpg";
    platform::graphics::writeJpeg(arenadeck::paintDeck(), first.string(), arenadeck::jpegQuality);
    platform::graphics::writeJpeg(arenadeck::paintDeck(), second.string(), arenadeck::jpegQuality);
    EXPECT_EQ(bytesOf(first), bytesOf(second));

    Bitmap deck = platform::graphics::readImage(first.string());
    ASSERT_EQ(deck.width(), 2048);
    ASSERT_EQ(deck.height(), 1280);
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < deck.height(); ++y)
        for (int x = 0; x < deck.width(); ++x)
            r += deck.at(x, y).r, g += deck.at(x, y).g, b += deck.at(x, y).b;
    // Includes the 255, so each mean lands between 0 and 1.
    double n = 255.0 * deck.width() * deck.height();
    // Close to the plain floor that stands in for it.
    EXPECT_NEAR(r / n, 0.17, 0.03);
    EXPECT_NEAR(g / n, 0.19, 0.03);
    EXPECT_NEAR(b / n, 0.21, 0.03);

    // Grain, seams, bolts and wear: far more local detail than a flat plate's JPEG noise.
    Bitmap flat(256, 256);
    // The same colour as the means expected above: 43/255 is 0.17, 48/255 is 0.19 and 54/255 is
    // 0.21.
    flat.fill({43, 48, 54, 255});
    auto flatFile = folder / "flat.jpg";
    platform::graphics::writeJpeg(flat, flatFile.string(), arenadeck::jpegQuality);
    double flatVariance = localVariance(platform::graphics::readImage(flatFile.string()));
    EXPECT_GT(localVariance(deck), flatVariance + 2);
    std::filesystem::remove_all(folder);
}

// Guards against a painter that ignores its seed, which would still pass the repeatability test.
TEST(ArenaDeck, OtherSeedsPaintOtherDecks) { EXPECT_NE(arenadeck::paintDeck(1), arenadeck::paintDeck(2)); }
