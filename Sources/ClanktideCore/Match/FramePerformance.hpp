#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace clanktide {

// Seconds of process uptime; the scene reads it around a frame's work. Tests hand in their own.
using UptimeClock = std::function<double()>;
// A steady clock's seconds.
double steadyUptime();

// The frame statistics a monitored scene keeps: the last 300 frame intervals and update times,
// and totals over every frame since the scene was built.
struct FramePerformance {
    static constexpr std::size_t ringSize = 300;

    std::vector<double> intervals; // milliseconds
    std::vector<double> cpu;       // milliseconds
    std::size_t cursor = 0;
    int frames = 0;
    double firstCPU = 0;
    double maxCPU = 0;
    double maxInterval = 0;

    // Both in seconds.
    void record(double interval, double cpu);
    // "frames", "firstUpdateCPUMS", "worstUpdateCPUMS", "recentUpdateP95MS",
    // "worstFrameIntervalMS", "recentFrameIntervalP95MS".
    std::map<std::string, double> snapshot() const;

    // The element at min(n − 1, ⌊0.95 n⌋) of the sorted samples, 0 for none.
    static double percentile95(std::vector<double> samples);
};

} // namespace clanktide
