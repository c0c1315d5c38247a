#pragma once

#include "ClanktideCore/Match/FramePerformance.hpp"
#include "Platform/Scene/Node.hpp"

#include <functional>

namespace clanktide {

struct Match;

// The render warm-up of the first countdown: 64 node trees, one a frame, so every texture, shader
// and effect pool exists before the fight. A failed render keeps its tree for the next attempt.
class MatchPrewarming {
public:
    static constexpr int botJobs = 60;
    static constexpr int jobCount = botJobs + 4;

    int completedJobs = 0;
    int failedAttempts = 0;
    double cpuSeconds = 0;
    platform::scene::NodePtr pending;
    // The longest single attempt, seconds.
    double worstJobSeconds = 0;

    bool complete() const { return completedJobs >= jobCount; }
    // Attempts one job with `render` (true when a texture resulted), timed on `uptime`.
    void advance(const std::function<bool(const platform::scene::Node&)>& render, const UptimeClock& uptime);

    // The tree of a job: machines clean and damaged for each side, the three flame machines'
    // effects, the floor saws with a corner hammer.
    static platform::scene::NodePtr buildJob(int job);
};

// One warm-up step of the countdown: the next job, or else the whole world once since the reset.
void advancePrewarming(Match& m);

} // namespace clanktide
