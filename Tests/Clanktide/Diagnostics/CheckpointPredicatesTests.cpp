/*
 * Checks the rules that decide when a checkpoint is ready: which names are states, when a layout
 * has settled, whether the facts fit the screen and whether they still match a committed record.
 * The table tests start from the fitting fixture, change one thing per case and look at the
 * verdict, with pairs of values just inside and just outside a tolerance. Stability is judged
 * against a record of the committed facts, while fit looks at the facts, the state and the screen
 * alone.
 */
#include "CheckpointFixtures.hpp"
#include "Clanktide/Diagnostics/CheckpointLayoutReadiness.hpp"
#include "Clanktide/Diagnostics/CheckpointPredicates.hpp"
#include "Clanktide/Diagnostics/CheckpointState.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace clanktide;
using namespace clanktide::checkpoint_rules;
using clanktide::testing::committedRecord;
using clanktide::testing::fittingFacts;
using platform::geometry::Rect;

// Names match by exact case, with no trimming, and a close-up name must end in a known bot, so the
// bare prefix fails too.
TEST(CheckpointState, OnlyTheExactNamesAreStates)
{
    struct Case {
        const char* name;
        std::optional<CheckpointState::Kind> kind;
    };
    const Case cases[] = {
        {"arena-gameplay", CheckpointState::Kind::arenaGameplay},
        {"garage-hud", CheckpointState::Kind::garageHud},
        {"bot-closeup-razorwake", CheckpointState::Kind::botCloseup},
        {"bot-closeup-kilnjaw", CheckpointState::Kind::botCloseup},
        {"bot-closeup-", std::nullopt},
        {"bot-closeup-RAZORWAKE", std::nullopt},
        {"bot-closeup-nosuchbot", std::nullopt},
        {"Arena-gameplay", std::nullopt},
        {" arena-gameplay", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto state = CheckpointState::parse(c.name);
        EXPECT_EQ(state.has_value(), c.kind.has_value()) << c.name;
        if (state && c.kind) {
            EXPECT_EQ(state->kind, *c.kind) << c.name;
        }
    }
    EXPECT_EQ(CheckpointState::parse("bot-closeup-razorwake")->machine, BotKind::razorwake);
    EXPECT_FALSE(CheckpointState::parse(std::string(4096, 'x')));
}

// The second equal signature in a row makes the layout ready; a different one, even right after
// that, makes it unready again. Two missing signatures don't count as equal.
TEST(CheckpointLayoutReadiness, NeedsTwoEqualSignaturesInARow)
{
    const CheckpointSignature a{1, 2, 3}, b{1, 2, 4};
    CheckpointLayoutReadiness r;
    EXPECT_FALSE(r.observe(std::nullopt));
    EXPECT_FALSE(r.observe(std::nullopt));
    EXPECT_FALSE(r.observe(a));
    EXPECT_TRUE(r.observe(a));
    EXPECT_FALSE(r.observe(b));
    // A missing signature in between forgets the one before.
    CheckpointLayoutReadiness s;
    EXPECT_FALSE(s.observe(a));
    EXPECT_FALSE(s.observe(std::nullopt));
    EXPECT_FALSE(s.observe(a));
    EXPECT_FALSE(CheckpointLayoutReadiness{}.observe(CheckpointSignature{1, 2}) &&
                 CheckpointLayoutReadiness{}.observe(CheckpointSignature{1, 2, 0}));
}

TEST(CheckpointPredicates, TheFixtureFitsAndIsStable)
{
    const CheckpointFacts f = fittingFacts();
    const auto state = CheckpointState::parse("arena-gameplay");
    EXPECT_TRUE(arenaMatches(f, f.checkpointScreen->visibleFrame));
    EXPECT_TRUE(fits(f, *state, *f.checkpointScreen));
    EXPECT_TRUE(isStable(f, state, committedRecord(f)));
    EXPECT_FALSE(isStable(f, std::nullopt, committedRecord(f))) << "an unknown state is never stable";
}

TEST(CheckpointPredicates, StabilityFollowsEachRule)
{
    using Change = std::function<void(CheckpointFacts&, CheckpointRecord&)>;
    struct Case {
        const char* what;
        Change change;
        bool stable;
    };
    // The window's content stays 1280 wide, so dw is the whole mismatch; 0.4 passes and 0.5
    // already fails.
    auto contentSize = [](double dw) {
        return [dw](CheckpointFacts& f, CheckpointRecord&) {
            f.contentSize = platform::geometry::Size{1280 + dw, 800};
        };
    };
    // Moves the frame by dx against the committed geometry, whose tolerance lies between 0.0009
    // and 0.0011.
    auto nudgeFrame = [](double dx) {
        return [dx](CheckpointFacts& f, CheckpointRecord&) {
            f.contentSize = platform::geometry::Size{1280, 800}; // no screen settling: geometry alone
            f.arenaWindow->frame.origin.x += dx;
        };
    };
    // A missing HUD breaks stability but a missing garage doesn't; a garage that exists must be
    // hidden in this state.
    const Case cases[] = {
        {"content size off by 0.4", contentSize(0.4), true},
        {"content size off by 0.5", contentSize(0.5), false},
        {"geometry off by 0.0009", nudgeFrame(0.0009), true},
        {"geometry off by 0.0011", nudgeFrame(0.0011), false},
        {"camera moved 0.0011", [](CheckpointFacts& f, CheckpointRecord&) { f.scene->camera->x += 0.0011; },
         false},
        {"scene running", [](CheckpointFacts& f, CheckpointRecord&) { f.scene->paused = false; }, false},
        {"input on", [](CheckpointFacts& f, CheckpointRecord&) { f.scene->gameplayInputEnabled = true; },
         false},
        {"no HUD", [](CheckpointFacts& f, CheckpointRecord&) { f.hud.reset(); }, false},
        {"a build without a garage", [](CheckpointFacts& f, CheckpointRecord&) { f.garage.reset(); }, true},
        {"HUD hidden", [](CheckpointFacts& f, CheckpointRecord&) { f.hud->hidden = true; }, false},
        {"garage shown", [](CheckpointFacts& f, CheckpointRecord&) { f.garage->hidden = false; }, false},
        {"overlay with a title", [](CheckpointFacts& f, CheckpointRecord&) { f.arenaWindow->styleMask = 15; },
         false},
        {"window half transparent", [](CheckpointFacts& f, CheckpointRecord&) { f.arenaWindow->alpha = 0.5; },
         false},
        {"window hidden", [](CheckpointFacts& f, CheckpointRecord&) { f.arenaWindow->visible = false; },
         false},
        {"window hidden with an export",
         [](CheckpointFacts& f, CheckpointRecord&) {
             // An export doesn't need the window on screen, so the same hidden window that fails
             // above passes with nativeRender set.
             f.arenaWindow->visible = false;
             f.nativeRender = true;
         },
         true},
        {"another window number", [](CheckpointFacts& f, CheckpointRecord&) { f.arenaWindow->number = 99; },
         false},
        {"screen signature changed",
         [](CheckpointFacts&, CheckpointRecord& r) { r.screenSignature->back() = 2; }, false},
        {"display ID matches", [](CheckpointFacts& f, CheckpointRecord&) { f.displayID = 7; }, true},
        {"display ID of another screen", [](CheckpointFacts& f, CheckpointRecord&) { f.displayID = 8; },
         false},
        {"window gone", [](CheckpointFacts& f, CheckpointRecord&) { f.arenaWindow.reset(); }, false},
        {"screen gone", [](CheckpointFacts& f, CheckpointRecord&) { f.checkpointScreen.reset(); }, false},
    };
    const auto state = CheckpointState::parse("arena-gameplay");
    for (const Case& c : cases) {
        // Facts and record are made anew for each case and the record is taken before the change,
        // so the change shows up as a difference. A change may also alter the record itself, as
        // the screen signature case does.
        CheckpointFacts f = fittingFacts();
        CheckpointRecord r = committedRecord(f);
        c.change(f, r);
        EXPECT_EQ(isStable(f, state, r), c.stable) << c.what;
    }
}

// In an overlay, style mask 15 makes the facts unstable; in a windowed arena it is the lack of
// that mask that does.
TEST(CheckpointPredicates, TheTitleBelongsToAWindowedArenaOnly)
{
    const auto state = CheckpointState::parse("arena-gameplay");
    CheckpointFacts f = fittingFacts();
    f.windowed = true;
    f.contentSize = platform::geometry::Size{1280, 800};
    CheckpointRecord r = committedRecord(f);
    EXPECT_FALSE(isStable(f, state, r)) << "windowed without a title";
    f.arenaWindow->styleMask = 15;
    // Taken again so that the record belongs to the changed facts and the title is what separates
    // the two verdicts.
    r = committedRecord(f);
    EXPECT_TRUE(isStable(f, state, r));
}

TEST(CheckpointPredicates, ViewConditionsOfEachState)
{
    CheckpointFacts f = fittingFacts();
    f.contentSize = platform::geometry::Size{1280, 800};
    // Works on a copy and takes the size and the record from that copy, so that those rules pass
    // and the view conditions decide. The name must be a valid state, as the parsed result is
    // dereferenced.
    auto stableAs = [&](const char* name) {
        CheckpointFacts g = f;
        const auto state = CheckpointState::parse(name);
        if (state->usesControlsWindow()) g.described = DescribedWindow::controls;
        g.contentSize = g.describedWindow()->contentBounds->size;
        return isStable(g, state, committedRecord(g));
    };
    EXPECT_TRUE(stableAs("arena-gameplay"));
    EXPECT_FALSE(stableAs("bot-closeup-keel"));
    // The arena needs the HUD shown, a close-up needs it hidden. The changes from here on add up,
    // so the HUD stays hidden for the garage checks below.
    f.hud->hidden = true;
    EXPECT_TRUE(stableAs("bot-closeup-keel"));
    EXPECT_FALSE(stableAs("garage-hud"));
    f.garage->hidden = false;
    EXPECT_TRUE(stableAs("garage-hud"));
    // A visible garage view isn't enough; it must also be showing the garage.
    f.garageShowsGarage = false;
    EXPECT_FALSE(stableAs("garage-hud"));
    f.garage.reset();
    EXPECT_FALSE(stableAs("garage-hud"));
}

// HUD bounds allow an error somewhere between 1e-10 and 1e-8, scene corners a far wider one
// between 0.0009 and 0.002. The cases that are a whole point off all fail.
TEST(CheckpointPredicates, FitRulesAndTheirTolerances)
{
    using Change = std::function<void(CheckpointFacts&)>;
    struct Case {
        const char* what;
        Change change;
        bool fits;
    };
    const Case cases[] = {
        {"HUD bounds off by 1e-10", [](CheckpointFacts& f) { f.hud->bounds.size.width += 1e-10; }, true},
        {"HUD bounds off by 1e-8", [](CheckpointFacts& f) { f.hud->bounds.size.width += 1e-8; }, false},
        {"a corner off by 0.0009", [](CheckpointFacts& f) { f.scene->worldCorners[2].x += 0.0009; }, true},
        {"a corner off by 0.002", [](CheckpointFacts& f) { f.scene->worldCorners[2].x += 0.002; }, false},
        {"window frame a point off", [](CheckpointFacts& f) { f.arenaWindow->frame.origin.y = 1; }, false},
        {"HUD frame smaller", [](CheckpointFacts& f) { f.hud->frame.size.height = 799; }, false},
        {"logical size not the projection's",
         [](CheckpointFacts& f) { f.scene->logicalWorldSize.width = 1279; }, false},
        {"scene size not the content's", [](CheckpointFacts& f) { f.scene->size.height = 801; }, false},
        {"no scene", [](CheckpointFacts& f) { f.scene.reset(); }, false},
    };
    const auto state = CheckpointState::parse("arena-gameplay");
    for (const Case& c : cases) {
        CheckpointFacts f = fittingFacts();
        c.change(f);
        EXPECT_EQ(fits(f, *state, *f.checkpointScreen), c.fits) << c.what;
    }
}

// The screen's 1280 × 800 less 16 on each side leaves 1248 × 768 at (16, 16). The garage view must
// in turn fill that window's content.
TEST(CheckpointPredicates, TheGarageWindowFitsInsetBySixteen)
{
    CheckpointFacts f = fittingFacts();
    const auto state = CheckpointState::parse("garage-hud");
    f.described = DescribedWindow::controls;
    f.controlsWindow->frame = Rect(16, 16, 1248, 768);
    f.controlsWindow->contentBounds = Rect(0, 0, 1248, 768);
    f.garage->frame = Rect(0, 0, 1248, 768);
    EXPECT_TRUE(fits(f, *state, *f.checkpointScreen));
    f.controlsWindow->frame = Rect(15, 16, 1248, 768);
    EXPECT_FALSE(fits(f, *state, *f.checkpointScreen));
    // Put back so that the garage view, one point short, is the only thing that can fail.
    f.controlsWindow->frame = Rect(16, 16, 1248, 768);
    f.garage->frame = Rect(0, 0, 1248, 767);
    EXPECT_FALSE(fits(f, *state, *f.checkpointScreen));
}

// The signature leaves out what doesn't exist instead of padding it, so its length changes: 18
// numbers with everything, 13 without the projection and 4, the window frame, without scene and
// content bounds.
TEST(CheckpointSignatures, GeometryListsWhatExists)
{
    CheckpointFacts f = fittingFacts();
    EXPECT_EQ(geometrySignature(*f.arenaWindow, f).size(), 4u + 2 + 2 + 5 + 5);
    f.scene->projection.reset();
    EXPECT_EQ(geometrySignature(*f.arenaWindow, f).size(), 4u + 2 + 2 + 5);
    f.scene.reset();
    f.arenaWindow->contentBounds.reset();
    EXPECT_EQ(geometrySignature(*f.arenaWindow, f), (CheckpointSignature{0, 0, 1280, 800}));
    EXPECT_FALSE(cameraRecord(f));
    // The screen's number isn't part of its signature; only the visible frame and the scale are.
    EXPECT_EQ(screenSignature({1, Rect(0, 40, 1920, 1160), 2}), (CheckpointSignature{0, 40, 1920, 1160, 2}));
}
