/*
 * Wraps a headless match for tests and keeps the engagement changes, result titles and HUD updates
 * its scene reports. The callbacks capture this, so a RecordedMatch must stay where it was built:
 * a copy would leave them writing to the old object.
 */
#pragma once

#include "ClanktideCore/Match/HeadlessMatch.hpp"

#include <memory>
#include <string>
#include <vector>

namespace clanktide::testing {

// A headless match that writes down what the scene tells its host.
struct RecordedMatch {
    explicit RecordedMatch(HeadlessMatch::Options options = fightOptions()) : run(options)
    {
        // The callbacks go in once run is built, so a report made during its construction is not
        // recorded.
        ArenaScene& scene = run.scene();
        scene.onEngaged = [this](bool engaged) { this->engaged.push_back(engaged); };
        scene.onResult = [this](const std::string& title) { results.push_back(title); };
        scene.onHUD = [this](const HUDSnapshot&) { ++huds; };
    }

    static HeadlessMatch::Options fightOptions()
    {
        HeadlessMatch::Options options;
        options.countdown = false;
        return options;
    }
    static HeadlessMatch::Options countdownOptions() { return {}; }

    ArenaScene& scene() { return run.scene(); }
    Match& match() { return run.match(); }
    MatchState& state() { return run.match().state; }

    HeadlessMatch run;
    std::vector<bool> engaged;
    std::vector<std::string> results;
    int huds = 0;
};

} // namespace clanktide::testing
