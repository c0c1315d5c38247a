/*
 * Drives one checkpoint run, with staging, timers, status output and process exit all going
 * through seams_. prepare() stages the state and sets two timers, one for announce() and one for
 * the watchdog. On a checkpoint screen announce() starts settle() rounds that repeat until
 * readiness_ accepts what is shown; otherwise it goes straight to commit(). commit() either
 * exports a picture and ends the process, or marks the run ready and starts monitor(), which keeps
 * checking that nothing has changed.
 */
#include "Clanktide/Diagnostics/VisualCheckpoint.hpp"

#include <unistd.h>

namespace clanktide {

using namespace checkpoint_rules;

VisualCheckpoint::VisualCheckpoint(std::string checkpoint, std::optional<std::string> nativeRenderPath,
                                   Seams seams)
    : checkpoint_(std::move(checkpoint)), state_(CheckpointState::parse(checkpoint_)),
      nativeRenderPath_(std::move(nativeRenderPath)), seams_(std::move(seams))
{
}

// The timer holds only a weak reference, so a pending wait does not keep the run alive and does
// nothing once it is gone. The run must already be owned by a shared_ptr when this is called,
// which rules out the constructor.
void VisualCheckpoint::later(double seconds, std::function<void(VisualCheckpoint&)> block)
{
    std::weak_ptr<VisualCheckpoint> weak = weak_from_this();
    seams_.after(seconds, [weak, block = std::move(block)] {
        if (auto self = weak.lock()) block(*self);
    });
}

bool VisualCheckpoint::isStable(const CheckpointFacts& facts) const
{
    return checkpoint_rules::isStable(facts, state_, record_);
}

void VisualCheckpoint::prepare()
{
    seams_.stage(state_, checkpoint_);
    // Returns before any timer is set, so an unknown state gets no announcement and no watchdog.
    if (!state_) {
        seams_.writeStatus(checkpoint_, false, std::string(unknownState));
        seams_.writeError("CLANKTIDE_CHECKPOINT_FAILED unknown state");
        failed_ = true;
        seams_.terminate(1);
        return;
    }
    seams_.freeze();
    // A run that skips settle() reaches the stability check in commit() with this camera record.
    record_.camera = cameraRecord(seams_.facts());
    later(announceDelay, [](VisualCheckpoint& run) { run.announce(); });
    // Never cancelled: every run ends here at the latest, with 1 once it has failed.
    later(watchdogDelay, [](VisualCheckpoint& run) { run.seams_.terminate(run.failed_ ? 1 : 0); });
}

void VisualCheckpoint::announce()
{
    if (!seams_.facts().usesCurrentCheckpointScreen()) {
        commit();
        return;
    }
    ready_ = false;
    // A new number makes every settle or monitor step still waiting from an earlier announcement
    // stale; such a step returns as soon as it runs.
    ++generation_;
    readiness_ = {};
    seams_.writeStatus(checkpoint_, false, std::nullopt);
    settle(generation_, 0);
}

void VisualCheckpoint::settle(int generation, int attempt)
{
    if (generation != generation_) return;
    CheckpointFacts facts = seams_.facts();
    // Attempts count from 0, so settleAttempts rounds are tried and the call after the last one
    // fails. A missing screen, window or scene fails at once, without another try.
    if (attempt >= settleAttempts || !facts.checkpointScreen || !facts.describedWindow() || !facts.scene ||
        !state_) {
        fail(didNotSettle);
        return;
    }
    if (!fits(facts, *state_, *facts.checkpointScreen))
        seams_.refit(*facts.checkpointScreen, *state_, checkpoint_);
    seams_.layoutAndDisplay();
    // Refit and layout can change what was read above, so the facts are taken again before
    // anything is compared.
    facts = seams_.facts();
    record_.camera = cameraRecord(facts);

    // Joins screen, geometry and camera into one signature, so a change in any of them shows. If
    // the screen does not fit, it stays empty and readiness_ is told so.
    std::optional<CheckpointSignature> signature;
    const WindowFacts* window = facts.describedWindow();
    if (facts.checkpointScreen && window && fits(facts, *state_, *facts.checkpointScreen)) {
        CheckpointSignature s = screenSignature(*facts.checkpointScreen);
        CheckpointSignature geometry = geometrySignature(*window, facts);
        s.insert(s.end(), geometry.begin(), geometry.end());
        if (record_.camera) s.insert(s.end(), record_.camera->begin(), record_.camera->end());
        signature = std::move(s);
    }
    if (readiness_.observe(signature)) {
        record_.screenSignature = screenSignature(*facts.checkpointScreen);
        commit();
        return;
    }
    later(settleInterval,
          [generation, attempt](VisualCheckpoint& run) { run.settle(generation, attempt + 1); });
}

void VisualCheckpoint::commit()
{
    // Without a described window no status is written and the run waits for the watchdog.
    if (!seams_.facts().describedWindow()) return;
    seams_.layoutAndDisplay();
    const CheckpointFacts facts = seams_.facts();
    const WindowFacts* window = facts.describedWindow();
    if (!window) return;
    // The record has to be filled before isStable(), which is handed it along with the facts.
    record_.geometry = geometrySignature(*window, facts);
    record_.targetID = window->number;
    if (!isStable(facts)) {
        fail(changedBefore);
        return;
    }

    if (nativeRenderPath_) {
        try {
            // Without a content view there is nothing to render; it fails like any empty picture.
            if (!window->contentBounds)
                throw std::runtime_error("Invalid native viewport or bitmap allocation");
            seams_.exportRender(checkpoint_, *nativeRenderPath_);
        } catch (const std::exception& error) {
            failed_ = true;
            seams_.writeStatus(checkpoint_, false, std::string(exportFailed));
            seams_.writeError(std::string("CLANKTIDE_NATIVE_RENDER_FAILED ") + error.what());
            seams_.terminate(1);
            return;
        }
        // Ready is reported only once the export has returned without throwing.
        seams_.writeStatus(checkpoint_, true, std::nullopt);
        seams_.writeOutput("CLANKTIDE_NATIVE_RENDER_EXPORTED state=" + checkpoint_ +
                           " provenance=app-render-not-OS-screenshot");
        seams_.terminate(0);
        return;
    }

    seams_.writeStatus(checkpoint_, true, std::nullopt);
    ready_ = true;
    monitor();
    // Printed after the status is written, so whoever acts on this line finds the status already
    // set to ready.
    seams_.writeOutput("CLANKTIDE_CHECKPOINT_READY pid=" + std::to_string(::getpid()) + " window=" +
                       std::to_string(window->number) + " state=" + checkpoint_ + " automated=true");
}

// Each timer fires once, and a stable check sets the next. A checkpoint screen that no longer fits
// or has another signature is announced afresh; any other instability fails the run.
void VisualCheckpoint::monitor()
{
    const int generation = generation_;
    later(watchInterval, [generation](VisualCheckpoint& run) {
        if (!run.ready_ || generation != run.generation_) return;
        const CheckpointFacts facts = run.seams_.facts();
        if (facts.usesCurrentCheckpointScreen() && facts.checkpointScreen) {
            if (!run.state_ || !fits(facts, *run.state_, *facts.checkpointScreen) ||
                !run.record_.screenSignature ||
                *run.record_.screenSignature != screenSignature(*facts.checkpointScreen)) {
                run.announce();
                return;
            }
        }
        if (run.isStable(facts))
            run.monitor();
        else
            run.fail(changedAfter);
    });
}

void VisualCheckpoint::fail(const std::string& reason)
{
    ready_ = false;
    // Not reset anywhere here, so the watchdog ends the process with 1 even if a later step
    // succeeds.
    failed_ = true;
    seams_.writeStatus(checkpoint_, false, reason);
    seams_.writeError("CLANKTIDE_CHECKPOINT_FAILED " + reason);
    // Without an export the frozen state stays up for inspection until the watchdog.
    if (nativeRenderPath_) seams_.terminate(1);
}

// ready_ is tested when the block runs, not when this is called, so a run that has failed or is
// still settling by then is not restarted.
void VisualCheckpoint::reannounce()
{
    later(0, [](VisualCheckpoint& run) {
        if (run.ready_) run.announce();
    });
}

} // namespace clanktide
