/*
 * Checks the overlay's phase rules and the choice and size of the arena window. OverlayFlow holds
 * one phase, from which input, compact controls and the reaction to lost focus follow. The window
 * mode functions pick a mode for a launch, then derive content sizes and frames from a screen
 * area, and checkpointSize reads a size from text. Bad text gives no value, whereas bad geometry
 * is brought back to a usable size.
 */
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "ClanktideCore/Screens/OverlayFlow.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace clanktide;
using platform::geometry::Rect;
using platform::geometry::Size;
namespace mode = clanktide::arena_window_mode;

TEST(OverlayFlow, StartsInTheLauncherAndPausesOnlyAMatchInPlay)
{
    OverlayFlow flow;
    EXPECT_EQ(flow.phase, OverlayPhase::launcher);
    EXPECT_FALSE(flow.acceptsArenaInput());
    EXPECT_TRUE(flow.showsCompactControls());

    flow.show(OverlayPhase::playing);
    EXPECT_TRUE(flow.acceptsArenaInput());
    EXPECT_TRUE(flow.loseFocus());
    EXPECT_EQ(flow.phase, OverlayPhase::paused);
    // loseFocus() returns true only when it changed something, so a second loss of focus while
    // paused reports false and keeps the phase.
    EXPECT_FALSE(flow.loseFocus());
    EXPECT_EQ(flow.phase, OverlayPhase::paused);

    for (OverlayPhase phase : {OverlayPhase::garage, OverlayPhase::launcher, OverlayPhase::results}) {
        flow.show(phase);
        EXPECT_FALSE(flow.loseFocus());
        EXPECT_EQ(flow.phase, phase);
    }
}

TEST(OverlayFlow, CompactControlsHideInTheGarageAndInPlayOnly)
{
    for (OverlayPhase phase : overlay_phase::allCases) {
        const OverlayFlow flow{phase};
        const bool hidden = phase == OverlayPhase::garage || phase == OverlayPhase::playing;
        EXPECT_EQ(flow.showsCompactControls(), !hidden) << overlay_phase::rawValue(phase);
        EXPECT_EQ(flow.acceptsArenaInput(), phase == OverlayPhase::playing);
    }
}

TEST(RawValues, RoundTripAndAreCaseSensitive)
{
    // Going over allCases means a phase added there is tested without touching this loop.
    for (OverlayPhase phase : overlay_phase::allCases)
        EXPECT_EQ(overlay_phase::fromRawValue(overlay_phase::rawValue(phase)), phase);
    for (ArenaWindowMode m : mode::allCases)
        EXPECT_EQ(mode::fromRawValue(mode::rawValue(m)), m);
    EXPECT_EQ(overlay_phase::rawValue(OverlayPhase::results), "results");
    EXPECT_EQ(mode::rawValue(ArenaWindowMode::windowed), "windowed");
    EXPECT_EQ(overlay_phase::fromRawValue("Garage"), std::nullopt);
    EXPECT_EQ(overlay_phase::fromRawValue(""), std::nullopt);
    EXPECT_EQ(mode::fromRawValue("Windowed"), std::nullopt);
    // Matching is exact: a trailing space is refused as firmly as a wrong capital.
    EXPECT_EQ(mode::fromRawValue("overlay "), std::nullopt);
    EXPECT_EQ(mode::primaryLaunchMode, ArenaWindowMode::overlay);
}

TEST(ArenaWindowMode, ResolveNeverLetsTheSavedChoiceDecideALaunch)
{
    struct Case {
        bool saved, checkpoint;
        // The word override is special only after a member function's declarator, so it is a legal
        // field name here.
        std::optional<std::string_view> override;
        std::optional<ArenaWindowMode> expected;
    };
    // Without a checkpoint the result is overlay, and giving an override is an error even if its
    // text is valid. With a checkpoint the default is windowed, and an override decides if it
    // matches a mode name exactly. Rows that differ only in saved expect the same result.
    const Case cases[] = {
        {true, false, std::nullopt, ArenaWindowMode::overlay},
        {false, false, std::nullopt, ArenaWindowMode::overlay},
        {false, true, std::nullopt, ArenaWindowMode::windowed},
        {true, true, std::nullopt, ArenaWindowMode::windowed},
        {false, true, "overlay", ArenaWindowMode::overlay},
        {true, true, "windowed", ArenaWindowMode::windowed},
        {false, true, "Windowed", std::nullopt},
        {false, true, "fullscreen", std::nullopt},
        {false, false, "overlay", std::nullopt},
        {true, false, "windowed", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mode::resolve(c.saved, c.checkpoint, c.override), c.expected)
            << c.saved << c.checkpoint << (c.override ? *c.override : "none");
}

TEST(ArenaWindowMode, GeometryKeepsEverySideAtLeastOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(mode::contentSize(ArenaWindowMode::overlay, {1440, 900}), (Size{1440, 900}));
    // Windowed content gives up 32 of the width and 60 of the height: 1440 - 32 = 1408 and 900 -
    // 60 = 840. For {20, 40} both results would be negative, so each side becomes 1.
    EXPECT_EQ(mode::contentSize(ArenaWindowMode::windowed, {1440, 900}), (Size{1408, 840}));
    EXPECT_EQ(mode::contentSize(ArenaWindowMode::windowed, {20, 40}), (Size{1, 1}));
    EXPECT_EQ(mode::contentSize(ArenaWindowMode::windowed, {nan, -inf}), (Size{1, 1}));
    EXPECT_EQ(mode::contentSize(ArenaWindowMode::overlay, {0, nan}), (Size{1, 1}));
    // The same margins apply, then a cap of 960 by 602. A screen of 800 by 600 stays under the cap
    // with 768 by 540.
    EXPECT_EQ(mode::compactSize({1440, 900}), (Size{960, 602}));
    EXPECT_EQ(mode::compactSize({800, 600}), (Size{768, 540}));
    EXPECT_EQ(mode::compactSize({10, 10}), (Size{1, 1}));
    // The sides are handled separately: NaN falls to 1, while infinity is cut to the cap.
    EXPECT_EQ(mode::compactSize({nan, inf}), (Size{1, 602}));

    const Rect visible{0, 25, 1440, 875};
    EXPECT_EQ(mode::frame(ArenaWindowMode::overlay, visible), visible);
    // The frame is inset by 16 on every side, so its height is 875 - 32 = 843. This differs from
    // contentSize, which takes 60 off the height.
    EXPECT_EQ(mode::frame(ArenaWindowMode::windowed, visible), (Rect{16, 41, 1408, 843}));
    const Rect tiny = mode::frame(ArenaWindowMode::windowed, {100, 100, 10, -5});
    EXPECT_EQ(tiny.size, (Size{1, 1}));
    // A NaN width costs only that side; the height is still 600 - 32 = 568.
    const Rect broken = mode::frame(ArenaWindowMode::windowed, {0, 0, nan, 600});
    EXPECT_EQ(broken.size, (Size{1, 568}));
}

TEST(ArenaWindowMode, CheckpointSizeTakesTwoWholeNumbersInRange)
{
    // The text is split at x or X and empty pieces are dropped, so doubled, leading and trailing
    // separators pass. Fractions, exponents, leading zeros and one plus sign are accepted, and
    // both limits, 640 by 480 and 7680 by 4320, are inclusive.
    const std::pair<std::string, Size> accepted[] = {
        {"1280x800", {1280, 800}},   {"1280X800", {1280, 800}},           {"640x480", {640, 480}},
        {"7680x4320", {7680, 4320}}, {"1280xx800", {1280, 800}},          {"x1280x800", {1280, 800}},
        {"1280x800x", {1280, 800}},  {"1280.5x800.25", {1280.5, 800.25}}, {"1.28e3x8e2", {1280, 800}},
        {"+1280x+800", {1280, 800}}, {"0640x0480", {640, 480}},
    };
    for (const auto& [text, size] : accepted)
        EXPECT_EQ(mode::checkpointSize(text), size) << text;

    // Exactly two pieces must remain, each a finite number in range with nothing around it.
    // Hexadecimal forms fail because their own x splits off a third piece: "0x500x800" gives 0,
    // 500 and 800. The 400 nines and 1e400 are too large for a double, and the multiplication sign
    // does not count as a separator.
    const std::string refused[] = {
        "639x480",    "640x479",      "7681x800",  "1280x4321",  "1280x800x2",
        "1280",       "x800",         "",          "x",          "xx",
        "infx800",    "1280xinf",     "nanx800",   "1280xnan",   "1e400x800",
        " 1280x800",  "1280 x800",    "1280x800 ", "0x500x800",  "0x1p10x800",
        "++1280x800", "+-1280x800",   "-1280x800", "1280,5x800", std::string(400, '9') + "x800",
        "1280x800\n", "１２８０x800", "1280×800",  "1280x\xff",
    };
    for (const std::string& text : refused)
        EXPECT_EQ(mode::checkpointSize(text), std::nullopt) << text;
}
