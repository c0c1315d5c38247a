/*
 * Compares gaussianBlur with a slow reference, directBlur, and checks properties that a blur must
 * keep: the channel totals, symmetry and an even field. Pixels are premultiplied. Both blurs take
 * their reach from gaussianBlurRadius, so the comparison is about weights, edges and rounding, not
 * about where the kernel is cut off.
 */
#include "Platform/Graphics/GaussianBlur.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::graphics;

namespace {

// Channels are numbered 0 red, 1 green, 2 blue and 3 alpha; any other number would count as blue.
long total(const Bitmap& b, int channel)
{
    long sum = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            Pixel p = b.at(x, y);
            sum += channel == 0 ? p.r : channel == 3 ? p.a : channel == 1 ? p.g : p.b;
        }
    return sum;
}

// The two-dimensional convolution done directly, edges clamped, as the reference.
Bitmap directBlur(const Bitmap& in, double sigma)
{
    // The weights run from -radius to radius, stored from index 0, and are divided by their sum so
    // that they add up to 1. Sigma must not be zero here, as it is a divisor.
    int radius = gaussianBlurRadius(sigma);
    std::vector<double> w(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += w[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& v : w)
        v /= sum;
    Bitmap out(in.width(), in.height());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            double acc[4] = {};
            for (int j = -radius; j <= radius; ++j)
                for (int i = -radius; i <= radius; ++i) {
                    Pixel p =
                        in.at(std::clamp(x + i, 0, in.width() - 1), std::clamp(y + j, 0, in.height() - 1));
                    // The product of two one-dimensional weights is the two-dimensional one. It
                    // needs no further scaling, because each set already sums to 1.
                    double k = w[i + radius] * w[j + radius];
                    acc[0] += k * p.r, acc[1] += k * p.g, acc[2] += k * p.b, acc[3] += k * p.a;
                }
            auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
            out.at(x, y) = {byte(acc[0]), byte(acc[1]), byte(acc[2]), byte(acc[3])};
        }
    return out;
}

} // namespace

TEST(GaussianBlurTests, MatchesTheDirectTwoDimensionalBlur)
{
    Bitmap in(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            auto a = static_cast<std::uint8_t>((x * 37 + y * 91) % 256);
            // The factors for red are 0, 0.5 and 1, and no other channel exceeds a either, so the
            // input is valid premultiplied colour.
            in.at(x, y) = {static_cast<std::uint8_t>(a * (x % 3) / 2), static_cast<std::uint8_t>(a / 3),
                           static_cast<std::uint8_t>(a * (y % 2)), a};
        }
    for (double sigma : {0.6, 1.5, 3.0}) {
        Bitmap fast = gaussianBlur(in, sigma), slow = directBlur(in, sigma);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                Pixel p = fast.at(x, y), q = slow.at(x, y);
                // The limit of 2 covers the four channel differences together, which leaves room
                // for little more than rounding.
                EXPECT_LE(
                    std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a), 2)
                    << sigma << " at " << x << "," << y;
                // Blurring must keep red within alpha, or the result would no longer be valid
                // premultiplied colour.
                EXPECT_LE(p.r, p.a);
            }
    }
}

TEST(GaussianBlurTests, KeepsTheTotalAndIsSymmetric)
{
    // A block, so that 8-bit rounding of the spread-out tails stays small against the total.
    Bitmap in(41, 41);
    for (int y = 17; y < 24; ++y)
        for (int x = 17; x < 24; ++x)
            in.at(x, y) = {255, 255, 255, 255};
    // The two dimmer red pixels sit on either side of the centre (20, 20), so the picture stays
    // symmetric while red and alpha now differ from green and blue. The block is 17 pixels from
    // each border, which gives the blur room to spread.
    in.at(19, 20) = {200, 0, 0, 200};
    in.at(21, 20) = {200, 0, 0, 200};
    Bitmap out = gaussianBlur(in, 3);
    EXPECT_NEAR(total(out, 3), total(in, 3), total(in, 3) * 0.02);
    EXPECT_NEAR(total(out, 0), total(in, 0), total(in, 0) * 0.02);
    for (auto [dx, dy] : {std::pair{3, 0}, {0, 5}, {4, 2}, {7, 7}}) {
        Pixel p = out.at(20 + dx, 20 + dy);
        // The mirrored pixels must match exactly, so rounding may not favour one direction.
        for (Pixel q : {out.at(20 - dx, 20 + dy), out.at(20 + dx, 20 - dy), out.at(20 - dx, 20 - dy)})
            EXPECT_EQ(p, q) << dx << "," << dy;
    }
    // Rows and columns blur alike.
    Bitmap dot(21, 21);
    dot.at(10, 10) = {255, 255, 255, 255};
    Bitmap spread = gaussianBlur(dot, 2);
    for (int d = 1; d < 8; ++d)
        EXPECT_EQ(spread.at(10 + d, 10), spread.at(10, 10 + d)) << d;
}

TEST(GaussianBlurTests, EdgesAreClampedUnlessTheResultGrows)
{
    Bitmap opaque(6, 4);
    opaque.fill({10, 20, 30, 255});
    Bitmap same = gaussianBlur(opaque, 5);
    EXPECT_EQ(same, opaque); // an even field stays even: the edges repeat, nothing fades in

    // Growing adds the radius on each side, so 6 by 4 becomes 18 by 16 and a source pixel (x, y)
    // moves to (x + 6, y + 6). The margin catches what spreads out, which is why the alpha total
    // is kept.
    Bitmap grown = gaussianBlur(opaque, 2, true);
    int r = gaussianBlurRadius(2);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(grown.width(), 6 + 2 * r);
    EXPECT_EQ(grown.height(), 4 + 2 * r);
    EXPECT_LT(grown.at(0, 0).a, 5); // fades out into the transparent surround
    EXPECT_GT(grown.at(r + 3, r + 2).a, 100);
    EXPECT_NEAR(total(grown, 3), total(opaque, 3), total(opaque, 3) * 0.02);

    // A sigma of zero or less returns the input as it is, and the negative case adds no margin
    // even though growth is asked for.
    EXPECT_EQ(gaussianBlur(opaque, 0), opaque);
    EXPECT_EQ(gaussianBlur(opaque, -1, true), opaque);
    EXPECT_TRUE(gaussianBlur(Bitmap(), 3).isEmpty());
}
