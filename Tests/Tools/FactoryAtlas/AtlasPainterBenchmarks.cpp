/*
 * Times a single run of painting and writing both atlases, in seconds, into a folder named after
 * the process and removed once the timed loop is over.
 */
#include "FactoryAtlas/AtlasPainter.hpp"

#include <benchmark/benchmark.h>

#include <string>

#include <unistd.h>

// Both atlases painted and encoded, as the build does.
static void FactoryAtlasBothAtlases(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("clanktide-factoryatlas-bench-" + std::to_string(::getpid()));
    for (auto _ : state)
        factoryatlas::writeAtlases(folder);
    std::filesystem::remove_all(folder);
}
BENCHMARK(FactoryAtlasBothAtlases)->Unit(benchmark::kSecond)->Iterations(1);
