/*
 * Times one fight slice of the arena furniture and counts its memory allocations, in two variants
 * of the same work. One passes in lists that live across slices and are filled again; the other
 * takes a newly returned list for each hammer, screw and saw. The stage, the clock and the lists
 * are built before the timed loop and shared by its passes, so the poses keep moving on from slice
 * to slice.
 */
#include "ClanktideCore/Arena/FurnitureStage.hpp"
#include "Support/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <numbers>

using namespace clanktide;

namespace {

constexpr double slice = 1.0 / 120;

// Everything a fight slice does with the furniture: the four hammers posed and their heads read,
// the two screws run and read, the saw turned and read, and the two combs' materials read.
template <bool callerLists> void FurnitureFightSlice(benchmark::State& state)
{
    arena_test::FurnitureStage stage({1280, 800});
    PolygonList heads[4], screwMaterial[2], sawMaterial;
    double time = 0;
    // Sums the sizes of what was read, so the compiler cannot drop the reads as unused.
    std::size_t points = 0;
    auto run = [&] {
        time += slice;
        const double hammerTime = std::fmod(time, arena_test::FurnitureStage::cycle);
        for (std::size_t i = 0; i < stage.hammers.size(); ++i) {
            // The hammers run a quarter cycle apart, so a slice covers different parts of the
            // swing. The outer fmod brings the shifted time back into one cycle.
            stage.hammers[i]->apply(std::fmod(hammerTime + i * arena_test::FurnitureStage::cycle / 4,
                                              arena_test::FurnitureStage::cycle),
                                    time);
            // Decided at compile time, so the choice costs nothing in the measured loop.
            if constexpr (callerLists)
                stage.hammers[i]->headMaterial(heads[i]);
            else
                heads[i] = stage.hammers[i]->headMaterial();
            points += heads[i][0].size();
        }
        for (std::size_t j = 0; j < stage.screws.size(); ++j) {
            stage.screws[j]->apply(time);
            if constexpr (callerLists)
                stage.screws[j]->cuttingMaterial(screwMaterial[j]);
            else
                screwMaterial[j] = stage.screws[j]->cuttingMaterial();
            points += screwMaterial[j][0].size();
        }
        // Turns the blade by 6 degrees a slice, so its material has to be worked out for a new
        // angle each time.
        stage.saw->blade()->setZRotation(stage.saw->blade()->zRotation() - 4 * std::numbers::pi * slice);
        if constexpr (callerLists)
            stage.saw->cuttingMaterial(sawMaterial);
        else
            sawMaterial = stage.saw->cuttingMaterial();
        points += sawMaterial.size();
        for (const auto& comb : stage.combs)
            points += comb->cuttingMaterial().size() + comb->solidMaterial()[0].size();
    };
    run(); // the caller's lists reach their size
    // Read after the first run, so building the stage and the first growth of the lists stay out
    // of the count.
    const std::size_t before = test_support::allocationCount();
    std::size_t slices = 0;
    for (auto _ : state) {
        run();
        ++slices;
    }
    benchmark::DoNotOptimize(points);
    // An average over the timed slices, which makes the two variants comparable even when they run
    // for different numbers of iterations.
    state.counters["allocations_per_slice"] =
        double(test_support::allocationCount() - before) / double(slices);
}

} // namespace

// Five repetitions reported only as aggregates, so a single noisy run stands out less.
BENCHMARK(FurnitureFightSlice<true>)
    ->Name("FurnitureFightSlice/callerLists")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FurnitureFightSlice<false>)
    ->Name("FurnitureFightSlice/allocating")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
