/*
 * Times a Gaussian blur, a path fill, a path stroke and a text measurement with Google Benchmark.
 * Each function builds its bitmap, path or font before the state loop, so only the call inside the
 * loop is timed. The two path benchmarks share one star outline and keep drawing onto a bitmap
 * that is not cleared between iterations.
 */
#include "Platform/Graphics/Canvas.hpp"
#include "Platform/Graphics/GaussianBlur.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace platform::graphics;
using platform::geometry::Path;
using platform::geometry::Point;

namespace {

void blur512(benchmark::State& state)
{
    Bitmap image(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            auto v = static_cast<std::uint8_t>((x ^ y) & 0xff);
            image.at(x, y) = {v, v, v, 255};
        }
    double sigma = static_cast<double>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussianBlur(image, sigma));
}
BENCHMARK(blur512)->Arg(8)->Arg(26)->Unit(benchmark::kMillisecond);

// A closed, self-touching 64-point star, as machine outlines are.
Path star64()
{
    std::vector<Point> points;
    for (int i = 0; i < 64; ++i) {
        // Even points lie at radius 170 and odd ones at 80, so the star reaches at most 190 + 170
        // = 360 and stays inside the 380-pixel bitmaps, even with a stroke 3 wide.
        double angle = i * 2 * M_PI / 64, radius = i % 2 ? 80 : 170;
        points.push_back({190 + radius * std::cos(angle), 190 + radius * std::sin(angle)});
    }
    return Path::polygon(points);
}

void fillPath380(benchmark::State& state)
{
    Bitmap target(380, 380);
    Canvas canvas(target);
    Path path = star64();
    canvas.setFillColor(Color::rgb(0.3, 0.4, 0.5, 0.8));
    for (auto _ : state)
        canvas.fill(path);
}
BENCHMARK(fillPath380)->Unit(benchmark::kMicrosecond);

void strokePath380(benchmark::State& state)
{
    Bitmap target(380, 380);
    Canvas canvas(target);
    Path path = star64();
    canvas.setLineWidth(3);
    canvas.setLineJoin(LineJoin::round);
    for (auto _ : state)
        canvas.stroke(path);
}
BENCHMARK(strokePath380)->Unit(benchmark::kMicrosecond);

void measureText20(benchmark::State& state)
{
    Font font = Font::system(14, FontWeight::bold);
    // Benchmark arguments are integers, so the spacing is passed in tenths: 8 gives 0.8.
    double spacing = static_cast<double>(state.range(0)) / 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(font.advance("CLANKTIDE VORKA 1234", spacing));
}
BENCHMARK(measureText20)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
