/*
 * Times the polygon operations on fixed shapes: clipping, subtracting, separating and finding a
 * contact point. Results go through DoNotOptimize so that the work is not removed as unused.
 */
#include "ClanktideCore/Model/Geometry/ContactGeometry.hpp"

#include <benchmark/benchmark.h>

namespace clanktide {
namespace {

namespace cg = ContactGeometry;

// A machine hull against a wheel-sized octagon across its rim, the common case in a slice.
const Polygon& hull()
{
    // Built on the first call and reused, so later iterations time the operation and not the
    // circle.
    static const Polygon p = cg::circle({0, 0}, 27, 24);
    return p;
}
const Polygon& octagon()
{
    // The centre lies about 23.4 from the origin, so a radius of 9 reaches across the hull's rim
    // at 27.
    static const Polygon p = cg::circle({22, 8}, 9, 8);
    return p;
}
const Polygon& farOctagon()
{
    // On x, 80 - 9 - 27 leaves a gap of 44, so this pair never overlaps.
    static const Polygon p = cg::circle({80, 8}, 9, 8);
    return p;
}

void BM_ContactGeometryIntersection(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cg::intersection(hull(), octagon()));
}
BENCHMARK(BM_ContactGeometryIntersection);

void BM_ContactGeometrySubtract(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cg::subtract(hull(), octagon()));
}
BENCHMARK(BM_ContactGeometrySubtract);

void BM_ContactGeometrySeparationOverlapping(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cg::separation(hull(), octagon()));
}
BENCHMARK(BM_ContactGeometrySeparationOverlapping);

void BM_ContactGeometrySeparationApart(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cg::separation(hull(), farOctagon()));
}
BENCHMARK(BM_ContactGeometrySeparationApart);

void BM_ContactGeometryContact(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cg::contact(octagon(), hull()));
}
BENCHMARK(BM_ContactGeometryContact);

} // namespace
} // namespace clanktide
