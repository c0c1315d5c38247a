/*
 * Checks the self-check itself: its text helpers, its runner, the harness that builds and steps
 * matches, and then its steps one at a time. The runner takes named steps in order, and a step
 * reports trouble by returning text or throwing; an empty Failure means it passed. Harness tests
 * read the match's simTime to see whether steps really ran. ScopedVariable lets one test swap the
 * resource folder and then puts the old setting back.
 */
#include "ClanktideCore/Checks/SelfCheck.hpp"
#include "ClanktideCore/Checks/SelfCheckHarness.hpp"
#include "ClanktideCore/Checks/SpecialCheck.hpp"
#include "ClanktideCore/Match/ArenaScene.hpp"
#include "ClanktideCore/Match/MatchOutcome.hpp"
#include "Platform/Scene/ShapeNode.hpp"
#include "Platform/Storage/Resources.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace clanktide;
using platform::geometry::Point;
using platform::geometry::Rect;
using platform::graphics::Color;

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, because the pointer getenv returns may not
        // survive the change.
        if (const char* was = std::getenv(name)) was_ = was;
        ::setenv(name, value.c_str(), 1);
    }
    // Tells a variable that was set from one that was missing, so the process gets back the
    // environment it had.
    ~ScopedVariable()
    {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; a string literal does.
    const char* name_;
    std::optional<std::string> was_;
};

} // namespace

// Plain whole numbers gain ".0"; others get the digits needed to read back the same double, up to
// 17 as in 1.4500000000000002. Exponent form gets no ".0".
TEST(SelfCheckText, NumbersReadBackAsTheSameDoubleWithAWholeNumberPoint)
{
    const std::pair<double, const char*> cases[] = {
        {94, "94.0"},
        {100, "100.0"},
        {1.4500000000000002, "1.4500000000000002"},
        {1.0 / 120, "0.008333333333333333"},
        {-3, "-3.0"},
        {1e300, "1e+300"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(SelfCheck::number(value), text);
    EXPECT_EQ(SelfCheck::rect({0, 0, 1280, 800}), "(0.0, 0.0, 1280.0, 800.0)");
    EXPECT_EQ(SelfCheck::point({0.5, -2}), "(0.5, -2.0)");
}

TEST(SelfCheckText, SameComparesColourButNotAlpha)
{
    EXPECT_TRUE(SelfCheck::same(Color::rgb(1, 0.4, 0, 1), Color::rgb(1, 0.4, 0, 0)));
    // The limit holds for each channel by itself: two channels are off by 0.019 here, about 0.027
    // in a straight line, and still match, while one channel off by 0.02 does not.
    EXPECT_TRUE(SelfCheck::same(Color::rgb(0.5, 0.5, 0.5), Color::rgb(0.519, 0.481, 0.5)));
    EXPECT_FALSE(SelfCheck::same(Color::rgb(0.5, 0.5, 0.5), Color::rgb(0.52, 0.5, 0.5)));
    EXPECT_FALSE(SelfCheck::same(Color::rgb(0.5, 0.5, 0.5), Color::rgb(0.5, 0.5, 0.47)));
}

TEST(SelfCheckText, BoxTakesTheFrameFromTheParentIntoTheReference)
{
    auto reference = platform::scene::Node::make();
    auto parent = platform::scene::Node::make();
    parent->setPosition({100, 50});
    parent->setXScale(2);
    parent->setYScale(2);
    reference->addChild(parent);
    auto shape = platform::scene::ShapeNode::make(platform::geometry::Path::rect({0, 0, 10, 20}));
    // Without a line the frame is just the path, with nothing added for the stroke.
    shape->setLineWidth(0);
    shape->setPosition({5, 5});
    parent->addChild(shape);
    // The parent doubles and then shifts: x = 100 + 2 × 5 = 110, y = 50 + 2 × 5 = 60, and 10 by 20
    // becomes 20 by 40.
    EXPECT_EQ(SelfCheck::box(*shape, *reference), (Rect{110, 60, 20, 40}));
    // Without a parent its own frame is taken as already in the reference.
    auto alone = platform::scene::ShapeNode::make(platform::geometry::Path::rect({0, 0, 10, 20}));
    alone->setLineWidth(0);
    alone->setPosition({5, 5});
    EXPECT_EQ(SelfCheck::box(*alone, *reference), (Rect{5, 5, 10, 20}));
}

TEST(SelfCheckRun, TheFirstFailureEndsTheRunAndLaterStepsNeverRun)
{
    std::vector<int> ran;
    std::vector<SelfCheck::Step> steps;
    for (int i = 1; i <= 11; ++i)
        steps.push_back({"step " + std::to_string(i), [i, &ran]() -> SelfCheck::Failure {
                             // Records which steps ran, so a step run after the failure would show
                             // up.
                             ran.push_back(i);
                             if (i == 7) return "seventh";
                             return std::nullopt;
                         }});
    EXPECT_EQ(SelfCheck::run(steps), "seventh");
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // Index 6 is the seventh step. An exception becomes a failure too, with the step's name put
    // before its text, where returned text is passed on as it is.
    steps[6].check = []() -> SelfCheck::Failure { throw std::runtime_error("no scene"); };
    EXPECT_EQ(SelfCheck::run(steps), "step 7: no scene");
    steps[6].check = [] { return SelfCheck::Failure{}; };
    EXPECT_EQ(SelfCheck::run(steps), std::nullopt);
}

TEST(SelfCheckRun, TheStepsAreTheElevenInTheirOrder)
{
    std::vector<std::string> names;
    for (const auto& step : SelfCheck::steps())
        names.push_back(step.name);
    // Names are pinned as well as order, since expectPasses below finds a step by its exact name.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "audio resources", "combat", "bots", "palette", "weapons", "special gear", "circuit",
                         "play", "projection and garage gate", "hazard material", "rail hazards"}));
}

TEST(SelfCheckRun, ATruncatedSampleFailsTheAudioStepNamingTheFile)
{
    // Looked up before the variable below redirects resources, so this is the real sample.
    auto source = platform::storage::findResource("Audio/drive.wav");
    ASSERT_TRUE(source) << "the game's samples are not built";
    fs::path folder = fs::temp_directory_path() / ("clanktide-selfcheck-audio-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Audio");
    // Copies the neighbouring samples too, so that drive.wav is the only one at fault.
    for (const auto& entry : fs::directory_iterator(source->parent_path()))
        fs::copy_file(entry.path(), folder / "Audio" / entry.path().filename());
    // 30 bytes end inside the usual 44-byte WAV header.
    fs::resize_file(folder / "Audio" / "drive.wav", 30);
    {
        // The inner scope restores the variable before the folder is deleted.
        ScopedVariable resources("CLANKTIDE_RESOURCES", folder.string());
        auto failure = SelfCheck::run();
        ASSERT_TRUE(failure);
        // rfind from position 0 matches only at the start, so this tests the prefix.
        EXPECT_EQ(failure->rfind("audio resource check: ", 0), 0u) << *failure;
        EXPECT_NE(failure->find("drive.wav"), std::string::npos) << *failure;
    }
    fs::remove_all(folder);
}

// The harness -------------------------------------------------------------------------------

TEST(SelfCheckHarness, AdvanceRoundsHalfStepsAwayFromZero)
{
    // 120 steps a second, rounded to the nearest: 0.12 × 120 = 14.4 gives 14 and 4.48 × 120 =
    // 537.6 gives 538.
    const std::pair<double, long> cases[] = {{0.85, 102}, {3.1, 372},   {0.12, 14}, {4.48, 538},
                                             {0.06, 7},   {12.2, 1464}, {2, 240}};
    for (auto [seconds, steps] : cases)
        EXPECT_EQ(SelfCheckHarness::advanceSteps(seconds), steps) << seconds;
}

TEST(SelfCheckHarness, AdvanceMovesTheClockOnlyWhileTheMatchRuns)
{
    auto run = SelfCheckHarness::scene({1200, 800});
    Match& m = run->match();
    const double start = m.state.match.simTime;
    SelfCheckHarness::advance(m, 0.5);
    EXPECT_NEAR(m.state.match.simTime, start + 0.5, 1e-12);
    run->scene().setPaused(true);
    SelfCheckHarness::advance(m, 0.5);
    EXPECT_NEAR(m.state.match.simTime, start + 0.5, 1e-12);
}

TEST(SelfCheckHarness, TheBunkerBusterIsMeasuredAtTheStepItHits)
{
    // Where the slug hits, stepped by hand on a scene of its own.
    long hitStep = 0;
    {
        SpecialCheck::GearScene s;
        s.stand(BotKind::dropforge, 160);
        s.special();
        // 96 steps bound the wait, so a slug that misses ends in the ASSERT and not in an endless
        // loop.
        while (s.rivalHP() == 100 && hitStep < 96) {
            s.steps(1);
            ++hitStep;
        }
        ASSERT_LT(hitStep, 96);
    }
    // A fresh scene, so its clock counts only the steps bunkerBuster takes.
    SpecialCheck::GearScene s;
    auto failure = SpecialCheck::bunkerBuster(s);
    // The message is evaluated only on failure, so an empty optional is not read.
    EXPECT_FALSE(failure) << *failure;
    // The round starts at 0; the row stepped exactly to the hit and no further.
    EXPECT_NEAR(s.m.state.match.simTime, hitStep * SelfCheckHarness::specialStep, 1e-9);
}

TEST(SelfCheckHarness, TheFrameStepRunsOnlyOnAStartedUnpausedScene)
{
    auto clock = [](std::unique_ptr<HeadlessMatch>& run) { return run->match().state.match.simTime; };
    {
        auto run = SelfCheckHarness::scene({900, 700});
        double before = clock(run);
        SelfCheckHarness::frameStep(run->match(), 0.05);
        EXPECT_GT(clock(run), before);
    }
    {
        auto run = SelfCheckHarness::scene({900, 700});
        // Pauses through the Node type, the next block through the scene's own; each must hold the
        // clock.
        static_cast<platform::scene::Node&>(run->scene()).setPaused(true);
        double before = clock(run);
        SelfCheckHarness::frameStep(run->match(), 0.05);
        EXPECT_EQ(clock(run), before);
    }
    {
        auto run = SelfCheckHarness::scene({900, 700});
        run->scene().setPaused(true);
        double before = clock(run);
        SelfCheckHarness::frameStep(run->match(), 0.05);
        EXPECT_EQ(clock(run), before);
    }
    {
        // Too small a scene never lays out, so it never starts.
        auto run = SelfCheckHarness::scene({200, 200});
        ASSERT_FALSE(run->match().state.match.started);
        SelfCheckHarness::frameStep(run->match(), 0.05);
        EXPECT_EQ(clock(run), 0);
    }
}

TEST(SelfCheckHarness, KeysArriveAsTheShellDeliversThem)
{
    auto event = SelfCheckHarness::key(53, "", platform::shell::shiftModifier);
    EXPECT_EQ(event.keyCode, 53);
    EXPECT_EQ(event.characters, "");
    EXPECT_EQ(event.modifierFlags, platform::shell::shiftModifier);
    EXPECT_FALSE(event.isRepeat);
    EXPECT_EQ(event.timestamp, 0);

    auto run = SelfCheckHarness::scene({900, 700});
    SelfCheckHarness::press(run->match(), 13, "w");
    // Held keys are stored by key code: press adds 13, release takes it out.
    EXPECT_TRUE(run->match().state.input.keys.contains(13));
    SelfCheckHarness::release(run->match(), 13, "w");
    EXPECT_FALSE(run->match().state.input.keys.contains(13));
}

// Each step on its own, so a failing run names its group -----------------------------------

namespace {

void expectPasses(const char* name)
{
    // Returning inside the loop makes FAIL reachable only when no step has the name, so a misspelt
    // or renamed step can't pass unseen.
    for (const auto& step : SelfCheck::steps())
        if (step.name == name) {
            SelfCheck::Failure failure = SelfCheck::run({step});
            EXPECT_FALSE(failure) << *failure;
            return;
        }
    FAIL() << "no step " << name;
}

} // namespace

TEST(SelfCheckSteps, AudioResources) { expectPasses("audio resources"); }
TEST(SelfCheckSteps, Combat) { expectPasses("combat"); }
TEST(SelfCheckSteps, Bots) { expectPasses("bots"); }
TEST(SelfCheckSteps, Palette) { expectPasses("palette"); }
TEST(SelfCheckSteps, Weapons) { expectPasses("weapons"); }
TEST(SelfCheckSteps, SpecialGear) { expectPasses("special gear"); }
TEST(SelfCheckSteps, Circuit) { expectPasses("circuit"); }
TEST(SelfCheckSteps, Play) { expectPasses("play"); }
TEST(SelfCheckSteps, ProjectionAndGarageGate) { expectPasses("projection and garage gate"); }
TEST(SelfCheckSteps, HazardMaterial) { expectPasses("hazard material"); }
TEST(SelfCheckSteps, RailHazards) { expectPasses("rail hazards"); }
