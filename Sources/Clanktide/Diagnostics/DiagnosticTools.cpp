/*
 * Connects checkpoint runs, scene snapshots and the session's status heartbeat to the live game.
 * prepareCheckpoint hands a VisualCheckpoint the callbacks built by seams, through which it
 * stages, freezes, refits, reads facts and reports; trySnapshot and monitorSessionStatus repeat
 * themselves through after. The host is held weakly and locked again by each method that needs it.
 * Callbacks rely on weak_from_this, so the object must be owned by a shared_ptr, as make arranges.
 */
#include "Clanktide/Diagnostics/DiagnosticTools.hpp"

#include "Clanktide/App/ArenaView.hpp"
#include "Clanktide/App/CheckpointHost.hpp"
#include "Clanktide/App/Collaborators.hpp"
#include "Clanktide/App/LaunchOptions.hpp"
#include "Clanktide/App/OverlayHostLayout.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/Diagnostics/CheckpointStatus.hpp"
#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Clanktide/Diagnostics/OwnedCheckpointBackground.hpp"
#include "ClanktideCore/Checks/BotPortrait.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "Platform/Render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace clanktide {

using platform::shell::Screen;
using platform::shell::Window;

namespace {

std::shared_ptr<ArenaScene> arenaSceneOf(ArenaSceneControl* control)
{
    // The control's node need not be an ArenaScene; the cast then gives null and callers skip the
    // steps only the arena scene has.
    return control ? std::dynamic_pointer_cast<ArenaScene>(control->node()) : nullptr;
}

} // namespace

DiagnosticTools::DiagnosticTools(std::weak_ptr<CheckpointHost> host, VisualCheckpoint::Scheduler scheduler)
    : host_(std::move(host)), scheduler_(std::move(scheduler))
{
}

std::shared_ptr<CheckpointTools> DiagnosticTools::make(std::weak_ptr<CheckpointHost> host)
{
    return std::make_shared<DiagnosticTools>(std::move(host));
}

void DiagnosticTools::after(double seconds, std::function<void()> block)
{
    // A supplied scheduler replaces the main queue completely, and its blocks leave no entry in
    // timers_.
    if (scheduler_) {
        scheduler_(seconds, std::move(block));
        return;
    }
    // Heartbeats and snapshot retries add a timer each time, so those no longer valid are dropped
    // first; otherwise the list would grow for the whole session.
    std::erase_if(timers_, [](const platform::shell::Timer& t) { return !t.isValid(); });
    timers_.push_back(platform::shell::MainQueue::after(seconds, std::move(block)));
}

std::pair<std::string, std::string> DiagnosticTools::writeCrops() { return BotPortrait::writeCrops(); }

void DiagnosticTools::showGraphitePlate(ArenaSceneControl& scene) { scene.showGraphitePlate(); }

void DiagnosticTools::trySnapshot()
{
    auto host = host_.lock();
    if (!host || !host->launchOptions().snapshotPath) return;
    ArenaView* view = host->arenaView();
    auto scene = view ? view->scene() : nullptr;
    // The early returns schedule no retry, so the view must already have its scene when the first
    // attempt is made.
    if (!scene) return;
    // Created once and reused by the retries, so a single object sees all attempts and can decide
    // when time is up.
    if (!snapshot_) {
        std::weak_ptr<CheckpointHost> weak = host_;
        auto line = [weak](bool error) {
            return [weak, error](const std::string& text) {
                if (auto h = weak.lock()) error ? h->writeErrorLine(text) : h->writeOutputLine(text);
            };
        };
        snapshot_ = std::make_unique<SceneSnapshot>(*host->launchOptions().snapshotPath,
                                                    SceneSnapshot::Output{line(false), line(true), {}});
    }

    // Stays empty when the view has no window or the render throws. It goes to attempt all the
    // same, which then chooses between another try and giving up.
    std::optional<platform::graphics::Bitmap> image;
    if (Window* shown = view->window()) {
        const double scale = shown->backingScale();
        const platform::geometry::Size size = view->bounds().size;
        try {
            // The bitmap is measured in pixels: points times scale, rounded to the nearest, so
            // 1001 points at a scale of 1.5 give 1502.
            image = shown->sceneRenderer().snapshot(*scene, int(std::lround(size.width * scale)),
                                                    int(std::lround(size.height * scale)), scale);
        } catch (const std::exception&) {
            // A render that fails now may work at the next attempt.
        }
    }
    switch (snapshot_->attempt(std::move(image))) {
    case SceneSnapshot::Outcome::written:
        host->terminateRun(0);
        break;
    case SceneSnapshot::Outcome::timedOut:
        host->terminateRun(1);
        break;
    case SceneSnapshot::Outcome::retry: {
        // Held weakly so that a waiting retry does not keep the tools alive.
        std::weak_ptr<DiagnosticTools> weak = weak_from_this();
        after(SceneSnapshot::retrySeconds, [weak] {
            if (auto self = weak.lock()) self->trySnapshot();
        });
        break;
    }
    }
}

std::shared_ptr<platform::shell::View> DiagnosticTools::makeBackground(CheckpointBackground kind)
{
    if (kind == CheckpointBackground::clear) return nullptr;
    return std::make_shared<OwnedCheckpointBackground>(platform::geometry::Rect{}, kind);
}

Window* DiagnosticTools::checkpointWindow()
{
    auto host = host_.lock();
    if (!host) return nullptr;
    const LaunchOptions& options = host->launchOptions();
    // Without a checkpoint the phase decides: the arena window while playing, the controls window
    // otherwise.
    bool controls = host->currentPhase() != OverlayPhase::playing;
    if (options.checkpoint) {
        auto state = CheckpointState::parse(*options.checkpoint);
        // The checkpoint's name overrides the phase. A name that does not parse selects the arena
        // window.
        controls = state && state->usesControlsWindow();
    }
    return controls ? static_cast<Window*>(host->controlsWindow()) : host->window();
}

bool DiagnosticTools::usesCurrentCheckpointScreen() const
{
    auto host = host_.lock();
    if (!host) return false;
    const LaunchOptions& o = host->launchOptions();
    // The same rule as in CheckpointFacts, read here straight from the options; the two must
    // change together.
    return o.checkpoint && o.presentationMode == ArenaWindowMode::overlay && !o.checkpointContentSize &&
           !o.nativeRenderPath;
}

bool DiagnosticTools::checkpointReady() const { return checkpoint_ && checkpoint_->checkpointReady(); }

void DiagnosticTools::reannounceCheckpoint()
{
    if (checkpoint_) checkpoint_->reannounce();
}

void DiagnosticTools::writeCheckpointStatus(const std::string& state, bool ready,
                                            const std::optional<std::string>& error)
{
    auto host = host_.lock();
    if (!host || !host->launchOptions().checkpointStatusFile) return;
    // Facts are gathered anew for each write, here with the performance numbers. A failed write is
    // reported on the error line and does not end the run.
    const CheckpointFacts facts = CheckpointFacts::gather(*host, true);
    if (!CheckpointStatus::write(*host->launchOptions().checkpointStatusFile,
                                 CheckpointStatus::build(facts, state, ready, error)))
        host->writeErrorLine(CheckpointStatus::writeFailedLine);
}

void DiagnosticTools::monitorSessionStatus()
{
    auto host = host_.lock();
    // Checkpoint runs write their own status through the seams, and a heartbeat would overwrite it
    // in the same file.
    if (!host || host->launchOptions().checkpoint || !host->launchOptions().checkpointStatusFile) return;
    writeCheckpointStatus(std::string(overlay_phase::rawValue(host->currentPhase())), true, std::nullopt);
    std::weak_ptr<DiagnosticTools> weak = weak_from_this();
    // The next beat is scheduled only after this write, so beats do not overlap, and a failed
    // write does not stop them.
    after(heartbeatInterval, [weak] {
        if (auto self = weak.lock()) self->monitorSessionStatus();
    });
}

VisualCheckpoint::Seams DiagnosticTools::seams()
{
    // The checkpoint is owned by this object and keeps these callbacks, so a strong reference in
    // them would form a cycle and neither would be freed.
    std::weak_ptr<DiagnosticTools> weak = weak_from_this();
    // Runs the action only while both the tools and the host are alive, and holds both until it
    // returns.
    auto withHost = [weak](auto&& action) {
        auto self = weak.lock();
        if (!self) return;
        if (auto host = self->host_.lock()) action(*self, *host);
    };
    VisualCheckpoint::Seams s;
    s.after = [weak](double seconds, std::function<void()> block) {
        if (auto self = weak.lock()) self->after(seconds, std::move(block));
    };
    s.facts = [weak] {
        auto self = weak.lock();
        auto host = self ? self->host_.lock() : nullptr;
        // When either is gone the default facts have no scene, which isStable rejects. The
        // performance numbers are left out because the rules do not read them.
        return host ? CheckpointFacts::gather(*host, false) : CheckpointFacts{};
    };
    s.writeStatus = [weak](const std::string& state, bool ready, const std::optional<std::string>& error) {
        if (auto self = weak.lock()) self->writeCheckpointStatus(state, ready, error);
    };
    s.writeOutput = [withHost](const std::string& line) {
        withHost([&](DiagnosticTools&, CheckpointHost& host) { host.writeOutputLine(line); });
    };
    s.writeError = [withHost](const std::string& line) {
        withHost([&](DiagnosticTools&, CheckpointHost& host) { host.writeErrorLine(line); });
    };
    s.terminate = [withHost](int status) {
        withHost([&](DiagnosticTools&, CheckpointHost& host) { host.terminateRun(status); });
    };
    s.stage = [withHost](const std::optional<CheckpointState>& state, const std::string& name) {
        withHost([&](DiagnosticTools&, CheckpointHost& host) {
            ArenaSceneControl* scene = host.scene();
            // Comes before the state is looked at, so input goes off even for a name that is not a
            // state; isStable demands it.
            if (scene) scene->setGameplayInputEnabled(false);
            if (!state) return;
            if (state->kind == CheckpointState::Kind::garageHud) {
                host.showGarage(false);
                return;
            }
            // The arena states are stable only with the garage out of sight, so a garage left open
            // has to be hidden here.
            if (GarageControl* garage = host.garage(); garage && garage->view())
                garage->view()->setHidden(true);
            if (auto arena = arenaSceneOf(scene)) {
                // The seed goes in before the preparation, so that whatever round it sets up can
                // already use it.
                arena->setFixedSeed(checkpointRoundSeed);
                arena->prepareVisualCheckpoint(name);
            }
            // Only the close-up hides the HUD; the gameplay picture is stable only while it shows.
            if (state->kind == CheckpointState::Kind::botCloseup)
                if (MatchHUDControl* hud = host.matchHUD(); hud && hud->view()) hud->view()->setHidden(true);
        });
    };
    s.freeze = [withHost] {
        withHost([&](DiagnosticTools&, CheckpointHost& host) {
            ArenaSceneControl* scene = host.scene();
            if (!scene) return;
            // isStable accepts nothing but a paused scene, so a run cannot settle before this
            // step.
            scene->setPaused(true);
            if (auto arena = arenaSceneOf(scene)) arena->clearCheckpointInput();
        });
    };
    s.refit = [withHost](const ScreenFacts& screen, const CheckpointState& state, const std::string& name) {
        withHost([&](DiagnosticTools&, CheckpointHost& host) {
            // The arena is fitted for the garage state too, because fits checks it there as well.
            // If the screen can no longer be found, this step is skipped and the rest goes on.
            if (auto shown = Screen::withNumber(screen.number)) host.fitArena(*shown);
            if (state.usesControlsWindow()) {
                if (auto* controls = host.controlsWindow())
                    OverlayHostLayout::fitPanel(*controls,
                                                host.garage() ? host.garage()->view().get() : nullptr,
                                                screen.visibleFrame);
                return;
            }
            if (auto arena = arenaSceneOf(host.scene())) {
                // Prepared again after the fit, so that the staging works with the arena's new
                // size; the input is then cleared once more.
                arena->prepareVisualCheckpoint(name);
                arena->clearCheckpointInput();
            }
        });
    };
    s.layoutAndDisplay = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (Window* window = self->checkpointWindow()) {
            // Layout comes before display, so that the window is drawn with its final frames.
            if (window->contentView()) window->contentView()->layoutSubtreeIfNeeded();
            window->displayIfNeeded();
        }
    };
    s.exportRender = [weak](const std::string& state, const std::string& path) {
        auto self = weak.lock();
        Window* window = self ? self->checkpointWindow() : nullptr;
        // Unlike the other callbacks this one throws when the tools, the window or its content is
        // missing, so the caller must expect a Failure.
        if (!window || !window->contentView())
            throw NativeRenderExport::Failure("Invalid native viewport or bitmap allocation");
        NativeRenderExport::write(*window->contentView(), state, path);
    };
    return s;
}

void DiagnosticTools::prepareCheckpoint(const std::string& state, ArenaSceneControl*, GarageControl*)
{
    auto host = host_.lock();
    if (!host) return;
    // Stored before prepare runs, so checkpointReady and reannounceCheckpoint already reach this
    // run if they are called meanwhile. The two control parameters stay unnamed because the stage
    // callback asks the host for them when it runs.
    checkpoint_ = std::make_shared<VisualCheckpoint>(state, host->launchOptions().nativeRenderPath, seams());
    checkpoint_->prepare();
}

} // namespace clanktide
