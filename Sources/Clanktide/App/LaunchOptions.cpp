/*
 * Turns the raw argument list into either checked run settings or one failure line, plus warnings
 * for arguments that have no effect. The same list is read in two ways: a walk in order, stepping
 * over option values, collects the warnings, while lookups by first occurrence fill the settings
 * and test them against the checkpoint and the connected screens. Warnings are gathered first and
 * do not stop a run, so a failure carries them too. A valued option that stands last counts as
 * absent and earns a warning, not a failure.
 */
#include "Clanktide/App/LaunchOptions.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace clanktide {

namespace {

struct OptionSpec {
    std::string_view name;
    // True when the next argument belongs to this option, so the warning walk must not read it as
    // an option of its own.
    bool valued;
};

// Every option the program reads, and the two the toolkit takes for itself.
constexpr std::array<OptionSpec, 13> knownOptions{{
    {"--write-app-icon", true},
    {"--self-check", false},
    {"--native-render-output", true},
    {"--snapshot", true},
    {"--snapshot-crops", false},
    {"--visual-checkpoint", true},
    {"--checkpoint-display-id", true},
    {"--checkpoint-content-size", true},
    {"--checkpoint-status-file", true},
    {"--checkpoint-window-mode", true},
    {"--checkpoint-background", true},
    {"-platform", true},
    {"-display", true},
}};

const OptionSpec* findOption(std::string_view argument)
{
    // Bound by reference because the returned pointer must lead into the static table, not to a
    // loop copy.
    for (const auto& spec : knownOptions)
        if (spec.name == argument) return &spec;
    return nullptr;
}

// Long or odd arguments are named short and printable, so a warning stays one line.
std::string shown(std::string_view argument)
{
    constexpr size_t limit = 80;
    std::string text;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
    // turn into '?'.
    for (char c : argument.substr(0, limit))
        text += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (argument.size() > limit) text += "…";
    return "\"" + text + "\"";
}

// Arguments that change nothing, each named once.
std::vector<std::string> warningsFor(const std::vector<std::string>& arguments)
{
    std::vector<std::string> warnings;
    std::set<std::string_view> seen;
    const bool iconMode = arguments.size() == 3 && arguments[1] == "--write-app-icon";
    // With "--snapshot a --snapshot b" the walk takes index 1, steps over 2, and at 3 finds the
    // name already seen and warns; argumentValue likewise settles on "a".
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const OptionSpec* spec = findOption(argument);
        if (!spec) {
            warnings.push_back("Clanktide: unknown option " + shown(argument) + " ignored");
            continue;
        }
        // Tested ahead of the repeat check, so a misplaced icon option gets this warning each time
        // the walk meets it.
        if (spec->name == "--write-app-icon" && !iconMode)
            warnings.push_back("Clanktide: " + shown(argument) +
                               " counts only as the sole option with one path; ignored");
        else if (!seen.insert(spec->name).second)
            warnings.push_back("Clanktide: " + shown(argument) + " given again; the first one counts");
        if (!spec->valued) continue;
        if (i + 1 >= arguments.size()) {
            warnings.push_back("Clanktide: " + shown(argument) + " has no value; ignored");
            break;
        }
        ++i; // the value, whatever it looks like
    }
    return warnings;
}

} // namespace

std::optional<std::string> LaunchOptions::argumentValue(const std::vector<std::string>& arguments,
                                                        std::string_view name)
{
    auto found = std::find(arguments.begin(), arguments.end(), name);
    // The end test has to come first, since stepping past end() is undefined.
    if (found == arguments.end() || std::next(found) == arguments.end()) return std::nullopt;
    return *std::next(found);
}

bool LaunchOptions::hasFlag(const std::vector<std::string>& arguments, std::string_view name)
{
    return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
}

// The range test after each digit keeps the running value within 32 bits, so the next
// multiplication by ten cannot overflow 64. "4294967295" is accepted and "4294967296" fails on its
// last digit. A lone "+" leaves nothing to read and gives none, as does "++5", whose second sign
// is not a digit.
std::optional<std::uint32_t> LaunchOptions::parseScreenNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

LaunchValidation LaunchOptions::validate(const std::vector<std::string>& arguments,
                                         const std::vector<platform::shell::Screen>& screens)
{
    LaunchValidation result;
    result.warnings = warningsFor(arguments);
    auto fail = [&](std::string_view line) {
        result.failure = std::string(line);
        return result;
    };

    LaunchOptions options;
    options.snapshotPath = argumentValue(arguments, "--snapshot");
    options.cropMode = hasFlag(arguments, "--snapshot-crops");
    options.checkpoint = argumentValue(arguments, "--visual-checkpoint");
    const bool checkpoint = options.isCheckpointRun();

    if (auto value = argumentValue(arguments, "--checkpoint-display-id")) {
        auto number = parseScreenNumber(*value);
        // An ID without a checkpoint, an unreadable one and one that matches no screen share a
        // single line; with an empty screen list every ID fails.
        if (!checkpoint || !number) return fail(launch_failure::displayID);
        auto screen = std::find_if(screens.begin(), screens.end(),
                                   [&](const platform::shell::Screen& s) { return s.number == *number; });
        if (screen == screens.end()) return fail(launch_failure::displayID);
        options.checkpointDisplayID = *number;
        options.checkpointScreen = *screen;
    }
    if (auto value = argumentValue(arguments, "--checkpoint-content-size")) {
        // Without a checkpoint the size stays unset, so even a well-formed value ends in the
        // failure below.
        auto size = checkpoint ? arena_window_mode::checkpointSize(*value) : std::nullopt;
        if (!size) return fail(launch_failure::contentSize);
        options.checkpointContentSize = size;
    }
    options.checkpointStatusFile = argumentValue(arguments, "--checkpoint-status-file");
    options.nativeRenderPath = argumentValue(arguments, "--native-render-output");

    auto modeWord = argumentValue(arguments, "--checkpoint-window-mode");
    if (modeWord && !checkpoint) return fail(launch_failure::windowMode);
    // Runs even when no word was given, because ordinary runs take their presentation mode from
    // here too.
    auto mode = arena_window_mode::resolve(
        false, checkpoint, modeWord ? std::optional<std::string_view>(*modeWord) : std::nullopt);
    if (!mode) return fail(launch_failure::windowMode);
    options.presentationMode = *mode;

    if (auto value = argumentValue(arguments, "--checkpoint-background")) {
        auto background = checkpoint ? checkpoint_background::fromRawValue(*value) : std::nullopt;
        if (!background) return fail(launch_failure::background);
        options.checkpointBackground = *background;
    }
    // Comes last, so a command line with an earlier fault reports that one instead.
    if (options.nativeRenderPath && !checkpoint) return fail(launch_failure::nativeRender);

    result.options = std::move(options);
    return result;
}

} // namespace clanktide
