#pragma once

#include "Clanktide/App/CheckpointBackground.hpp"
#include "ClanktideCore/Screens/ArenaWindowMode.hpp"
#include "Platform/Geometry/Size.hpp"
#include "Platform/Shell/Screen.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clanktide {

struct LaunchValidation;

// The command line of an application run, read and checked before any window exists. Arguments
// are the whole list, the program path first. A flag is present when any argument equals it; a
// valued option takes the argument after its first occurrence and is absent when it comes last.
struct LaunchOptions {
    std::optional<std::string> snapshotPath;
    bool cropMode = false;
    // Set: a checkpoint run.
    std::optional<std::string> checkpoint;
    std::optional<std::uint32_t> checkpointDisplayID;
    std::optional<platform::shell::Screen> checkpointScreen;
    std::optional<platform::geometry::Size> checkpointContentSize;
    std::optional<std::string> checkpointStatusFile;
    std::optional<std::string> nativeRenderPath;
    ArenaWindowMode presentationMode = ArenaWindowMode::overlay;
    CheckpointBackground checkpointBackground = CheckpointBackground::clear;

    bool isCheckpointRun() const { return checkpoint.has_value(); }

    // Reads every option in order; the first failing one gives its line. `screens` are the
    // connected screens in the platform's order (empty without a display).
    static LaunchValidation validate(const std::vector<std::string>& arguments,
                                     const std::vector<platform::shell::Screen>& screens);

    // The argument after the first one equal to `name`, none when it is missing or last.
    static std::optional<std::string> argumentValue(const std::vector<std::string>& arguments,
                                                    std::string_view name);
    static bool hasFlag(const std::vector<std::string>& arguments, std::string_view name);

    // A screen number as the command line gives it: decimal digits with at most one leading
    // "+", fitting 32 bits.
    static std::optional<std::uint32_t> parseScreenNumber(std::string_view text);
};

// What checking a command line gave: exactly one of options and failure is set.
struct LaunchValidation {
    std::optional<LaunchOptions> options;
    std::optional<std::string> failure; // the whole "CLANKTIDE_FAIL …" line, no newline
    // "Clanktide: …" lines for arguments that change nothing.
    std::vector<std::string> warnings;
};

namespace launch_failure {
inline constexpr std::string_view displayID =
    "CLANKTIDE_FAIL checkpoint display ID must identify a connected screen";
inline constexpr std::string_view contentSize =
    "CLANKTIDE_FAIL checkpoint size requires checkpoint and WIDTHxHEIGHT (640..7680 x 480..4320 points)";
inline constexpr std::string_view windowMode =
    "CLANKTIDE_FAIL invalid checkpoint window mode; overrides require a checkpoint";
inline constexpr std::string_view background =
    "CLANKTIDE_FAIL checkpoint background must be clear, light, dark, or checker";
inline constexpr std::string_view nativeRender = "CLANKTIDE_FAIL native render requires a visual checkpoint";
inline constexpr std::string_view noDisplay = "CLANKTIDE_FAIL no display";
} // namespace launch_failure

} // namespace clanktide
