/*
 * Drives a VisualCheckpoint through staging, settling, readiness and failure on a virtual clock,
 * with no window or real waiting. The Harness supplies each effect as a callback: the run reads
 * the facts through one and reports through the others, which record what they were given. A test
 * edits the facts, calls prepare, advances the clock and compares the records. Times add up from
 * prepare, so a later advance continues where the last one stopped.
 */
#include "CheckpointFixtures.hpp"
#include "Clanktide/Diagnostics/VisualCheckpoint.hpp"
#include "VirtualClock.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

using namespace clanktide;
using clanktide::testing::fittingFacts;
using clanktide::testing::VirtualClock;

namespace {

struct StatusWrite {
    bool ready;
    std::optional<std::string> error;
};

// A checkpoint run over facts the test edits, with every effect written down.
struct Harness {
    // The callbacks below hold a pointer to this Harness, so it must not be copied or moved once
    // built. The run is declared last and is therefore destroyed first, while the clock and
    // records still exist.
    VirtualClock clock;
    CheckpointFacts facts = fittingFacts();
    std::vector<StatusWrite> statuses;
    std::vector<std::string> out, err;
    std::vector<double> terminations; // times
    std::optional<int> exitStatus;
    int refits = 0;
    bool exportThrows = false;
    int exports = 0;
    // What a refit does to the facts; none keeps them as they are.
    std::function<void(CheckpointFacts&)> onRefit;
    std::shared_ptr<VisualCheckpoint> run;

    explicit Harness(std::string state = "arena-gameplay",
                     std::optional<std::string> exportPath = std::nullopt)
    {
        // Both parameters are read here, before they are moved into the run at the end.
        facts.checkpoint = state;
        facts.nativeRender = exportPath.has_value();
        VisualCheckpoint::Seams s;
        s.after = [this](double t, std::function<void()> b) { clock.after(t, std::move(b)); };
        // Returns a copy of the facts as they are at that moment, so an edit by the test shows up
        // the next time the run asks.
        s.facts = [this] { return facts; };
        s.writeStatus = [this](const std::string&, bool ready, const std::optional<std::string>& error) {
            statuses.push_back({ready, error});
        };
        s.writeOutput = [this](const std::string& line) { out.push_back(line); };
        s.writeError = [this](const std::string& line) { err.push_back(line); };
        s.terminate = [this](int status) {
            // Keeps the first status, while the list of times also shows any further call.
            if (!exitStatus) exitStatus = status;
            terminations.push_back(clock.now);
        };
        s.stage = [](const std::optional<CheckpointState>&, const std::string&) {};
        s.freeze = [] {};
        s.refit = [this](const ScreenFacts&, const CheckpointState&, const std::string&) {
            ++refits;
            if (onRefit) onRefit(facts);
        };
        s.layoutAndDisplay = [] {};
        s.exportRender = [this](const std::string&, const std::string&) {
            ++exports;
            if (exportThrows) throw std::runtime_error("Native export encoding failed");
        };
        run = std::make_shared<VisualCheckpoint>(std::move(state), std::move(exportPath), std::move(s));
    }
};

} // namespace

TEST(VisualCheckpoint, WithoutSettlingItCommitsOneSecondAfterStaging)
{
    // Three ways to skip settling: a windowed run, a content size given in advance, and an export.
    for (int variant = 0; variant < 3; ++variant) {
        Harness h("arena-gameplay",
                  variant == 2 ? std::optional<std::string>("a-native-render.png") : std::nullopt);
        if (variant == 0) {
            h.facts.windowed = true;
            h.facts.arenaWindow->styleMask = 15;
        }
        if (variant == 1) h.facts.contentSize = platform::geometry::Size{1280, 800};
        h.run->prepare();
        // 0.99 s is just short of the mark and 0.02 s more passes it, which pins the commit to
        // about one second.
        h.clock.advance(0.99);
        EXPECT_TRUE(h.out.empty()) << variant;
        h.clock.advance(0.02);
        ASSERT_EQ(h.out.size(), 1u) << variant;
        EXPECT_EQ(h.refits, 0);
        if (variant == 2) {
            EXPECT_EQ(h.out[0], "CLANKTIDE_NATIVE_RENDER_EXPORTED state=arena-gameplay "
                                "provenance=app-render-not-OS-screenshot");
            EXPECT_EQ(h.exitStatus, 0);
        } else {
            EXPECT_TRUE(h.out[0].starts_with("CLANKTIDE_CHECKPOINT_READY pid=")) << h.out[0];
            EXPECT_TRUE(h.out[0].ends_with(" window=42 state=arena-gameplay automated=true")) << h.out[0];
            EXPECT_TRUE(h.run->checkpointReady());
        }
        ASSERT_FALSE(h.statuses.empty());
        EXPECT_TRUE(h.statuses.back().ready);
    }
}

TEST(VisualCheckpoint, OnTheScreenTwoEqualSignaturesATenthApartCommit)
{
    Harness h;
    h.run->prepare();
    h.clock.advance(1.0);
    // The announce wrote "not ready" and took the first signature.
    ASSERT_EQ(h.statuses.size(), 1u);
    EXPECT_FALSE(h.statuses[0].ready);
    EXPECT_TRUE(h.out.empty());
    h.clock.advance(0.1);
    ASSERT_EQ(h.out.size(), 1u);
    EXPECT_TRUE(h.run->checkpointReady());
    EXPECT_TRUE(h.statuses.back().ready);
}

TEST(VisualCheckpoint, ALayoutThatNeverFitsFailsAfterFortyAttempts)
{
    Harness h;
    h.facts.arenaWindow->frame.origin.y = 40; // the window manager keeps it off the visible frame
    h.run->prepare();
    // Settling starts at 1 s, and forty attempts a tenth apart take 4 s: no error yet at 4.95 s,
    // but one by 5.05 s.
    h.clock.advance(1.0 + 3.95);
    EXPECT_TRUE(h.err.empty());
    h.clock.advance(0.1);
    ASSERT_EQ(h.err.size(), 1u);
    EXPECT_EQ(h.err[0], "CLANKTIDE_CHECKPOINT_FAILED Current physical checkpoint viewport did not settle.");
    EXPECT_EQ(h.refits, 40);
    EXPECT_EQ(h.statuses.back().error, VisualCheckpoint::didNotSettle);
    // Frozen until the watchdog, which then reports the failure.
    EXPECT_FALSE(h.exitStatus);
    h.clock.advance(120);
    EXPECT_EQ(h.exitStatus, 1);
    // Exactly 120, as the clock stands at the block's due time when it runs, and counted from
    // prepare rather than from the failure.
    EXPECT_EQ(h.terminations, std::vector<double>{120});
}

TEST(VisualCheckpoint, ARefitThatLandsSettles)
{
    Harness h;
    h.facts.arenaWindow->frame.origin.y = 40;
    // The first refit puts the window right, so the commit comes at 1.1 s, as it does for a layout
    // that fitted from the start.
    h.onRefit = [](CheckpointFacts& f) { f.arenaWindow->frame.origin.y = 0; };
    h.run->prepare();
    h.clock.advance(1.1);
    EXPECT_EQ(h.refits, 1);
    EXPECT_TRUE(h.run->checkpointReady());
}

TEST(VisualCheckpoint, AScreenChangeWhileWatchedReannouncesWithoutFailing)
{
    Harness h;
    h.run->prepare();
    h.clock.advance(1.1);
    ASSERT_TRUE(h.run->checkpointReady());
    const int generation = h.run->layoutGeneration();
    // The checkpoint's screen and the window's screen change together, so the two still agree and
    // this counts as a new screen rather than a mismatch.
    h.facts.checkpointScreen->backingScale = 2;
    h.facts.arenaWindow->screen->backingScale = 2;
    h.clock.advance(0.25);
    EXPECT_EQ(h.run->layoutGeneration(), generation + 1);
    EXPECT_FALSE(h.statuses.back().ready);
    EXPECT_FALSE(h.statuses.back().error);
    EXPECT_TRUE(h.err.empty());
    // The old watch is stale; the new settle commits again.
    h.clock.advance(0.1);
    EXPECT_TRUE(h.run->checkpointReady());
    // One ready line for each commit, before and after the change.
    EXPECT_EQ(h.out.size(), 2u);
    h.clock.advance(10);
    EXPECT_TRUE(h.err.empty());
}

TEST(VisualCheckpoint, AChangeAfterReadinessFailsAndTheWatchdogEndsWithOne)
{
    Harness h;
    // A given content size skips settling, so the run is ready at 1 s.
    h.facts.contentSize = platform::geometry::Size{1280, 800};
    h.run->prepare();
    h.clock.advance(1.0);
    ASSERT_TRUE(h.run->checkpointReady());
    // Only the window moves and the screen stays the same, so this is a failure and not a reason
    // to announce again.
    h.facts.arenaWindow->frame.origin.x = 5;
    h.clock.advance(0.25);
    ASSERT_EQ(h.err.size(), 1u);
    EXPECT_EQ(h.err[0], "CLANKTIDE_CHECKPOINT_FAILED Checkpoint view or camera changed after readiness.");
    EXPECT_FALSE(h.run->checkpointReady());
    h.clock.advance(200);
    EXPECT_EQ(h.err.size(), 1u) << "no watch after a failure";
    EXPECT_EQ(h.exitStatus, 1);
}

TEST(VisualCheckpoint, AReadyRunEndsWithZeroAtTheWatchdog)
{
    Harness h;
    h.run->prepare();
    h.clock.advance(119.9);
    EXPECT_FALSE(h.exitStatus);
    // 119.9 + 0.2 passes the watchdog's 120 s; with no failure recorded it ends with 0.
    h.clock.advance(0.2);
    EXPECT_EQ(h.exitStatus, 0);
}

TEST(VisualCheckpoint, WithAnExportEveryFailureEndsAtOnceWithOne)
{
    {
        Harness h("arena-gameplay", "x-native-render.png");
        h.facts.scene->gameplayInputEnabled = true; // not stable at commit
        h.run->prepare();
        h.clock.advance(1.0);
        EXPECT_EQ(h.err,
                  std::vector<std::string>{
                      "CLANKTIDE_CHECKPOINT_FAILED Checkpoint view or camera changed before readiness."});
        EXPECT_EQ(h.exitStatus, 1);
        // The stability check comes before the export, so no picture is made of an unstable view.
        EXPECT_EQ(h.exports, 0);
    }
    {
        Harness h("arena-gameplay", "x-native-render.png");
        h.exportThrows = true;
        h.run->prepare();
        h.clock.advance(1.0);
        EXPECT_EQ(h.err,
                  std::vector<std::string>{"CLANKTIDE_NATIVE_RENDER_FAILED Native export encoding failed"});
        EXPECT_EQ(h.statuses.back().error, VisualCheckpoint::exportFailed);
        EXPECT_EQ(h.exitStatus, 1);
        EXPECT_TRUE(h.out.empty());
    }
    {
        // No content view: it fails as an empty picture rather than waiting for the watchdog.
        Harness h("arena-gameplay", "x-native-render.png");
        // Both optionals are cleared so that neither can supply a content size.
        h.facts.arenaWindow->contentBounds.reset();
        h.facts.contentSize.reset();
        h.run->prepare();
        h.clock.advance(1.0);
        EXPECT_EQ(h.exitStatus, 1);
        EXPECT_EQ(h.exports, 0);
    }
}

TEST(VisualCheckpoint, AnUnknownStateFailsAtOnce)
{
    // An unknown bot, no name, a known state in the wrong case, and a byte that cannot occur in
    // UTF-8.
    for (const char* name : {"bot-closeup-nosuchbot", "", "Arena-gameplay", "bad\xff"}) {
        Harness h(name);
        h.run->prepare();
        EXPECT_EQ(h.err, std::vector<std::string>{"CLANKTIDE_CHECKPOINT_FAILED unknown state"});
        ASSERT_EQ(h.statuses.size(), 1u);
        EXPECT_EQ(h.statuses[0].error, VisualCheckpoint::unknownState);
        EXPECT_EQ(h.exitStatus, 1);
        // Not even the watchdog is queued, so the exit status has to be set within prepare itself.
        EXPECT_TRUE(h.clock.due.empty()) << "nothing scheduled";
    }
}

TEST(VisualCheckpoint, StaleBlocksDoNothingOnceTheRunIsGone)
{
    Harness h;
    h.run->prepare();
    // The clock still holds the queued blocks and will call them. The test passes only if they do
    // not keep the run alive and do nothing once it is gone, even past the watchdog's 120 s.
    h.run.reset();
    h.clock.advance(200);
    EXPECT_TRUE(h.out.empty());
    EXPECT_FALSE(h.exitStatus);
}

TEST(VisualCheckpoint, AReannounceActsOnlyWhileReady)
{
    Harness h;
    h.run->prepare();
    // Too early: the run is not ready yet, so the call must leave the generation at 0.
    h.run->reannounce();
    h.clock.advance(0.01);
    EXPECT_EQ(h.run->layoutGeneration(), 0);
    h.clock.advance(1.1);
    ASSERT_TRUE(h.run->checkpointReady());
    h.run->reannounce();
    h.clock.advance(0.01);
    // The first announcement and this one make 2; the early call added nothing.
    EXPECT_EQ(h.run->layoutGeneration(), 2);
}
