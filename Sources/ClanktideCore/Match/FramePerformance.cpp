/*
 * Keeps frame timings in milliseconds and condenses them into a named report. record fills two
 * parallel vectors up to ringSize samples and then overwrites the oldest, while the frame count,
 * the first update time and the two maxima run on over every call. snapshot reads both kinds of
 * figure and changes nothing.
 */
#include "ClanktideCore/Match/FramePerformance.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace clanktide {

double steadyUptime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FramePerformance::record(double interval, double cpuSeconds)
{
    double cms = cpuSeconds * 1000;
    double ims = interval * 1000;
    if (frames == 0) firstCPU = cms;
    ++frames;
    maxCPU = std::max(maxCPU, cms);
    maxInterval = std::max(maxInterval, ims);
    // cursor stays 0 while the vectors grow, so the first overwrite hits the oldest sample. Both
    // grow together, so one size test and one cursor serve the pair.
    if (cpu.size() < ringSize) {
        cpu.push_back(cms);
        intervals.push_back(ims);
        return;
    }
    cpu[cursor] = cms;
    intervals[cursor] = ims;
    cursor = (cursor + 1) % ringSize;
}

double FramePerformance::percentile95(std::vector<double> samples)
{
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    // Ten samples give index 9, a single one index 0.
    return samples[std::min(n - 1, std::size_t(std::floor(double(n) * 0.95)))];
}

std::map<std::string, double> FramePerformance::snapshot() const
{
    // The first frame after a reset or pause measures no interval.
    std::vector<double> measured;
    std::copy_if(intervals.begin(), intervals.end(), std::back_inserter(measured),
                 [](double ms) { return ms > 0; });
    return {
        {"frames", double(frames)},
        {"firstUpdateCPUMS", firstCPU},
        {"worstUpdateCPUMS", maxCPU},
        {"recentUpdateP95MS", percentile95(cpu)},
        {"worstFrameIntervalMS", maxInterval},
        {"recentFrameIntervalP95MS", percentile95(std::move(measured))},
    };
}

} // namespace clanktide
