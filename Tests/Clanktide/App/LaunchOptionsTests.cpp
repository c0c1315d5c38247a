/*
 * Checks how a command line becomes launch options and how the ready line is put into text. The
 * validator tests hand over an argument list and a list of made-up screens, then look at the three
 * parts of the result: a failure line, the options, and the warnings. In the cases here a failure
 * comes without options, while a slip such as a missing value gives a warning and still leaves
 * options to launch with.
 */
#include "Clanktide/App/LaunchOptions.hpp"
#include "Clanktide/App/ReadyLine.hpp"

#include <gtest/gtest.h>

namespace clanktide {
namespace {

using platform::shell::Screen;

// Puts a program path in front, because the validator takes a whole command line whose first entry
// is not an option.
std::vector<std::string> command(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/usr/bin/clanktide");
    return arguments;
}

// Two connected screens side by side, numbered 7 and 42. The second starts as a copy, so its
// visibleFrame keeps the first screen's 1920 by 1200 at the origin; only name, number and frame
// change.
std::vector<Screen> twoScreens()
{
    Screen first;
    first.name = "HDMI-1";
    first.number = 7;
    first.visibleFrame = first.frame = {0, 0, 1920, 1200};
    Screen second = first;
    second.name = "DP-2";
    second.number = 42;
    second.frame = {1920, 0, 1280, 800};
    return {first, second};
}

TEST(LaunchOptions, FailuresGiveExactlyTheirLine)
{
    const std::string display(launch_failure::displayID), size(launch_failure::contentSize),
        mode(launch_failure::windowMode), background(launch_failure::background),
        native(launch_failure::nativeRender);
    // Each pair holds the options and the one line they must fail with. Without a checkpoint even
    // a good value fails, as 7 does in the first row though that screen is connected. Other values
    // sit just past a limit: 4294967296 is one more than 32 bits can hold, and a height of 4321 is
    // refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--checkpoint-display-id", "7"}, display}, // no checkpoint
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "4294967296"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "-7"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", " 7"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "0x7"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "0"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "++7"}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", ""}, display},
        {{"--visual-checkpoint", "launcher", "--checkpoint-display-id", "8"}, display}, // not connected
        {{"--checkpoint-content-size", "1280x800"}, size},
        {{"--visual-checkpoint", "a", "--checkpoint-content-size", "639x800"}, size},
        {{"--visual-checkpoint", "a", "--checkpoint-content-size", "1280x4321"}, size},
        {{"--visual-checkpoint", "a", "--checkpoint-content-size", "1280x800x2"}, size},
        {{"--visual-checkpoint", "a", "--checkpoint-content-size", "x800"}, size},
        {{"--checkpoint-window-mode", "windowed"}, mode},
        {{"--visual-checkpoint", "a", "--checkpoint-window-mode", "Windowed"}, mode},
        {{"--checkpoint-background", "dark"}, background},
        {{"--visual-checkpoint", "a", "--checkpoint-background", "Dark"}, background},
        {{"--native-render-output", "/tmp/out"}, native},
        // The earlier option's line wins; the native render check comes last.
        {{"--native-render-output", "/tmp/out", "--checkpoint-background", "dark"}, background},
        {{"--checkpoint-display-id", "7", "--checkpoint-content-size", "1x1"}, display},
    };
    for (const auto& [arguments, line] : cases) {
        auto result = LaunchOptions::validate(command(arguments), twoScreens());
        ASSERT_TRUE(result.failure) << arguments.front() << " " << arguments.back();
        EXPECT_EQ(*result.failure, line) << arguments.back();
        EXPECT_FALSE(result.options);
    }
}

TEST(LaunchOptions, AcceptedOptionsSetTheirProperties)
{
    // A leading plus and a capital X are accepted, so +42 finds DP-2 and 1280X800 gives 1280 by
    // 800.
    auto result = LaunchOptions::validate(
        command({"--visual-checkpoint", "garage", "--checkpoint-display-id", "+42",
                 "--checkpoint-content-size", "1280X800", "--checkpoint-background", "checker",
                 "--native-render-output", "/tmp/n", "--checkpoint-status-file", "/tmp/s"}),
        twoScreens());
    ASSERT_TRUE(result.options) << result.failure.value_or("");
    const auto& o = *result.options;
    EXPECT_EQ(o.checkpoint, "garage");
    EXPECT_EQ(o.checkpointDisplayID, 42u);
    ASSERT_TRUE(o.checkpointScreen);
    EXPECT_EQ(o.checkpointScreen->name, "DP-2");
    EXPECT_EQ(o.checkpointContentSize, (platform::geometry::Size{1280, 800}));
    EXPECT_EQ(o.checkpointBackground, CheckpointBackground::checker);
    EXPECT_EQ(o.nativeRenderPath, "/tmp/n");
    EXPECT_EQ(o.checkpointStatusFile, "/tmp/s");
    // A checkpoint run is framed unless told otherwise.
    EXPECT_EQ(o.presentationMode, ArenaWindowMode::windowed);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(LaunchOptions, AnOrdinaryLaunchIsAnOverlayWithNothingSet)
{
    // The screen list is empty: an ordinary launch asks for no particular screen, so none has to
    // be connected for it to pass.
    auto result = LaunchOptions::validate(command({}), {});
    ASSERT_TRUE(result.options);
    EXPECT_EQ(result.options->presentationMode, ArenaWindowMode::overlay);
    EXPECT_FALSE(result.options->isCheckpointRun());
}

TEST(LaunchOptions, ValuedOptionsTakeTheNextArgumentOfTheFirstOccurrence)
{
    // The value is simply the next argument, even when it looks like an option. Here the first
    // --snapshot takes --snapshot-crops, and /b after the second is not used; the flag search
    // still finds --snapshot-crops, though it also served as a value.
    auto arguments = command({"--snapshot", "--snapshot-crops", "--snapshot", "/b"});
    EXPECT_EQ(LaunchOptions::argumentValue(arguments, "--snapshot"), "--snapshot-crops");
    EXPECT_TRUE(LaunchOptions::hasFlag(arguments, "--snapshot-crops"));
    // Given last, it is absent.
    EXPECT_FALSE(LaunchOptions::argumentValue(command({"--snapshot"}), "--snapshot"));
    // A missing value is no failure: the launch goes on with the path unset.
    auto result = LaunchOptions::validate(command({"--snapshot"}), {});
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->snapshotPath);
}

TEST(LaunchOptions, ArgumentsThatChangeNothingAreWarnedAboutOnce)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "Clanktide: unknown option \"--frobnicate\" ignored"},
        {{"--snapshot"}, "Clanktide: \"--snapshot\" has no value; ignored"},
        {{"--snapshot-crops", "--snapshot-crops"},
         "Clanktide: \"--snapshot-crops\" given again; the first one counts"},
        {{"--write-app-icon", "a", "--snapshot-crops"},
         "Clanktide: \"--write-app-icon\" counts only as the sole option with one path; ignored"},
    };
    for (const auto& [arguments, line] : cases) {
        auto result = LaunchOptions::validate(command(arguments), {});
        ASSERT_EQ(result.warnings.size(), 1u) << line;
        EXPECT_EQ(result.warnings.front(), line);
    }
    // The toolkit's own options and the values of valued options are no unknown options.
    auto quiet =
        LaunchOptions::validate(command({"-platform", "xcb", "-display", ":1", "--snapshot", "--weird"}), {});
    EXPECT_TRUE(quiet.warnings.empty());
    // A huge or odd argument is named short, on one line, without crashing.
    auto odd = LaunchOptions::validate(command({std::string(4096, 'x') + "\n\xc3\xa9"}), {});
    ASSERT_EQ(odd.warnings.size(), 1u);
    EXPECT_LT(odd.warnings.front().size(), 160u);
    EXPECT_EQ(odd.warnings.front().find('\n'), std::string::npos);
}

TEST(LaunchOptions, ScreenNumbersAreDecimalWithOnePlusAtMost)
{
    // The largest 32-bit number passes, while one more, in the list below, must be refused and not
    // wrap round to 0.
    EXPECT_EQ(LaunchOptions::parseScreenNumber("4294967295"), 4294967295u);
    EXPECT_EQ(LaunchOptions::parseScreenNumber("+12"), 12u);
    EXPECT_EQ(LaunchOptions::parseScreenNumber("007"), 7u);
    // The whole text has to be digits after the sign, so an exponent or a trailing space refuses
    // it. The last entry is the Arabic-Indic three, a digit in Unicode but not one of the ASCII
    // digits 0 to 9.
    for (const char* bad : {"", "+", "-1", "4294967296", "99999999999999999999999", "1e3", "12 ", "٣"})
        EXPECT_FALSE(LaunchOptions::parseScreenNumber(bad)) << bad;
}

TEST(ReadyLine, NumbersInShortestFormAndTheFrameShape)
{
    EXPECT_EQ(ready_line::text(6291468, {0, 0, 1920, 1200}, "Clanktide"),
              "CLANKTIDE_READY window=6291468 frame={{0, 0}, {1920, 1200}} title=Clanktide");
    EXPECT_EQ(ready_line::frame({16, 40.5, 1408, 843}), "{{16, 40.5}, {1408, 843}}");
    // Negative zero loses its sign, and 0.1 is the shortest text that reads back as the same
    // double, not 0.10000000000000001.
    EXPECT_EQ(ready_line::number(-0.0), "0");
    EXPECT_EQ(ready_line::number(0.1), "0.1");
}

} // namespace
} // namespace clanktide
