#pragma once

#include "Clanktide/Diagnostics/CheckpointFacts.hpp"
#include "Clanktide/Diagnostics/CheckpointLayoutReadiness.hpp"
#include "Clanktide/Diagnostics/CheckpointPredicates.hpp"
#include "Clanktide/Diagnostics/CheckpointState.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace clanktide {

// One checkpoint run: the named state staged with input frozen, announced a second later,
// settled on the physical screen when it uses one (at most 40 tries 0.1 s apart), committed once
// stable, then either exported (and the run ends) or reported ready and watched every 0.25 s. A
// watchdog ends every run 120 s after staging; a run that failed ends with 1 there.
//
// Every wait goes through the scheduler; a waiting block holds the run weakly and carries the
// layout generation it was scheduled with, so a newer announce silently retires older chains.
class VisualCheckpoint : public std::enable_shared_from_this<VisualCheckpoint> {
public:
    using Scheduler = std::function<void(double seconds, std::function<void()> block)>;
    using StatusWriter =
        std::function<void(const std::string& state, bool ready, const std::optional<std::string>& error)>;

    // What the run does to and reads of the game.
    struct Seams {
        Scheduler after;
        std::function<CheckpointFacts()> facts;
        StatusWriter writeStatus;
        std::function<void(const std::string&)> writeOutput, writeError; // one line, flushed
        std::function<void(int status)> terminate;
        // Input off, then the state's views and scene; an unknown state only turns input off.
        std::function<void(const std::optional<CheckpointState>& state, const std::string& name)> stage;
        // The scene paused and its held input cleared.
        std::function<void()> freeze;
        // The windows fitted to the screen again and the scene re-staged.
        std::function<void(const ScreenFacts& screen, const CheckpointState& state, const std::string& name)>
            refit;
        // Lays out and draws the checkpoint window's content now.
        std::function<void()> layoutAndDisplay;
        // Throws on failure.
        std::function<void(const std::string& state, const std::string& path)> exportRender;
    };

    static constexpr double announceDelay = 1.0;
    static constexpr double settleInterval = 0.1;
    static constexpr int settleAttempts = 40;
    static constexpr double watchInterval = 0.25;
    static constexpr double watchdogDelay = 120.0;

    static constexpr const char* unknownState = "Unknown visual checkpoint state.";
    static constexpr const char* didNotSettle = "Current physical checkpoint viewport did not settle.";
    static constexpr const char* changedBefore = "Checkpoint view or camera changed before readiness.";
    static constexpr const char* changedAfter = "Checkpoint view or camera changed after readiness.";
    static constexpr const char* exportFailed = "Native app-render export failed; no OS screenshot claimed.";

    VisualCheckpoint(std::string checkpoint, std::optional<std::string> nativeRenderPath, Seams seams);

    // Stages the state and schedules the announce and the watchdog; an unknown state fails at once.
    void prepare();
    void announce();
    void settle(int generation, int attempt);
    void commit();
    void monitor();
    void fail(const std::string& reason);
    // After a screen change: a later turn re-announces, if the run is still ready then.
    void reannounce();

    const std::string& checkpoint() const { return checkpoint_; }
    bool checkpointReady() const { return ready_; }
    bool hasFailed() const { return failed_; }
    int layoutGeneration() const { return generation_; }
    const CheckpointRecord& record() const { return record_; }

private:
    // A block that runs only while the run lives.
    void later(double seconds, std::function<void(VisualCheckpoint&)> block);
    bool isStable(const CheckpointFacts& facts) const;

    std::string checkpoint_;
    std::optional<CheckpointState> state_;
    std::optional<std::string> nativeRenderPath_;
    Seams seams_;
    bool ready_ = false;
    bool failed_ = false;
    int generation_ = 0;
    CheckpointLayoutReadiness readiness_;
    CheckpointRecord record_;
};

} // namespace clanktide
