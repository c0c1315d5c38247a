/*
 * Times the parts of a native render export, the whole export, and a status write during a match.
 * The export parts that need a picture share one staged arena, launched on first use and kept for
 * the rest of the process; the status benchmark launches its own game and begins a match in it.
 * Pictures, folders and games are prepared before the timed loops, so the loops hold little beyond
 * the work being measured. The controller is real, but its exit and output services do nothing, so
 * a run can't end the process or mix lines into the results.
 */
#include "Clanktide/App/AppDelegate.hpp"
#include "Clanktide/App/OverlayWindow.hpp"
#include "Clanktide/Diagnostics/DiagnosticTools.hpp"
#include "Clanktide/Diagnostics/NativeRenderExport.hpp"
#include "Clanktide/Diagnostics/SourceDigest.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Shell/Application.hpp"
#include "Platform/Storage/AtomicFile.hpp"
#include "Platform/Storage/Sha256.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

using namespace clanktide;
namespace fs = std::filesystem;

namespace {

// Does nothing if an application already exists, so each launch can call it. The argument storage
// is static because it has to stay valid after this returns.
void ensureApplication()
{
    if (platform::shell::Application::shared()) return;
    static int argc = 1;
    static char name[] = "clanktide-diagnostics-benchmarks";
    static char* argv[] = {name, nullptr};
    platform::shell::Application::create(argc, argv, "clanktide-benchmarks");
}

// The game's controller with the real tools, launched with `arguments` (no event loop runs, so
// nothing scheduled fires).
struct LaunchedGame {
    std::shared_ptr<AppDelegate> delegate;
    // Filled from inside the controller's factory callback; this second owner lets a benchmark
    // call the tools directly.
    std::shared_ptr<DiagnosticTools> tools;

    explicit LaunchedGame(std::vector<std::string> arguments)
    {
        ensureApplication();
        auto services = AppDelegate::Services::standard();
        services.terminate = [](int) {};
        services.writeOutput = [](const std::string&) {};
        // The callback holds `this`, so a LaunchedGame must stay at the address where it was
        // built. The static and the local object used below both do.
        services.makeCheckpointTools = [this](std::weak_ptr<CheckpointHost> host) {
            tools = std::make_shared<DiagnosticTools>(std::move(host));
            return tools;
        };
        delegate = std::make_shared<AppDelegate>(std::move(services));
        arguments.insert(arguments.begin(), "clanktide");
        // The second step runs only when the first returns false; true means the launch has
        // already been settled.
        if (!delegate->applicationWillFinishLaunching(arguments, platform::shell::Screen::screens()))
            delegate->applicationDidFinishLaunching();
    }
};

LaunchedGame& stagedArena()
{
    // A function static is built by the first benchmark that asks for it and then reused, so the
    // later ones see the same window and pay no launch.
    static LaunchedGame game({"--visual-checkpoint", "arena-gameplay", "--checkpoint-content-size",
                              "1280x800", "--checkpoint-background", "dark", "--native-render-output",
                              "/tmp/unused-native-render.png"});
    return game;
}

// One exported frame of the staged arena: freeze, the scene rendered and read back through padded
// rows, the HUD's and the background's layers, compositing.
void ExportOneFrame(benchmark::State& state)
{
    // Fetched before the loop, so a launch on first use stays out of the timing.
    auto& content = *stagedArena().delegate->window()->contentView();
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeRenderExport::composite(content));
    // Reported because the number of pixels grows with the square of the scale: a run at 2 draws
    // four times the pixels of one at 1, and their times don't compare directly.
    state.counters["scale"] = stagedArena().delegate->window()->backingScale();
}
BENCHMARK(ExportOneFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same window's own offscreen snapshot, for comparison.
void WindowSnapshotOfTheSameWindow(benchmark::State& state)
{
    auto* window = stagedArena().delegate->window();
    for (auto _ : state)
        benchmark::DoNotOptimize(window->snapshot());
}
BENCHMARK(WindowSnapshotOfTheSameWindow)->Unit(benchmark::kMillisecond)->MinTime(2);

// The rest of the write, part by part.
void ExportPngEncoding(benchmark::State& state)
{
    // The picture is composed once outside the loop, leaving only the encoder to be timed.
    auto picture = NativeRenderExport::composite(*stagedArena().delegate->window()->contentView());
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::graphics::encodePng(picture.image));
}
BENCHMARK(ExportPngEncoding)->Unit(benchmark::kMillisecond);

void ExportExecutableDigest(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeRenderExport::executableSHA256());
    // On Linux this link leads to the running program, so the size is that of the benchmark
    // binary, in millions of bytes. A digest's time depends on it.
    state.counters["MB"] = double(fs::file_size("/proc/self/exe")) / 1e6;
}
BENCHMARK(ExportExecutableDigest)->Unit(benchmark::kMillisecond);

void ExportSourceDigest(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SourceDigest::sha256(SourceDigest::root()));
}
BENCHMARK(ExportSourceDigest)->Unit(benchmark::kMillisecond);

void ExportTwoAtomicWrites(benchmark::State& state)
{
    auto picture = NativeRenderExport::composite(*stagedArena().delegate->window()->contentView());
    const auto png = platform::graphics::encodePng(picture.image);
    const fs::path folder = fs::temp_directory_path() / ("clanktide-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Both names repeat on each pass, so after the first one the writes replace existing files.
    // The second file's content is plain padding of 1500 bytes, as only its length counts here.
    for (auto _ : state) {
        platform::storage::writeFileAtomically(folder / "a-native-render.png", png);
        platform::storage::writeFileAtomically(folder / "a-native-render.json", std::string(1500, ' '));
    }
    fs::remove_all(folder);
}
BENCHMARK(ExportTwoAtomicWrites)->Unit(benchmark::kMillisecond);

// The whole export: picture, PNG, three digests, two atomic writes.
void ExportWholeWrite(benchmark::State& state)
{
    const fs::path folder =
        fs::temp_directory_path() / ("clanktide-bench-write-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto& content = *stagedArena().delegate->window()->contentView();
    // The same path is written again each time, and the folder is deleted only after timing ends.
    for (auto _ : state)
        NativeRenderExport::write(content, "arena-gameplay", (folder / "arena-native-render.png").string());
    fs::remove_all(folder);
}
BENCHMARK(ExportWholeWrite)->Unit(benchmark::kMillisecond);

// A status write during a match: facts, build, encode, atomic replace.
void StatusWriteDuringAMatch(benchmark::State& state)
{
    const fs::path status =
        fs::temp_directory_path() / ("clanktide-bench-status-" + std::to_string(::getpid()));
    LaunchedGame game({"--checkpoint-status-file", status.string()});
    game.delegate->beginMatch(BotSelection::kilnjaw, false);
    // The library reports an average, so each write is also timed by hand to show the slow tail.
    std::vector<double> samples;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        game.tools->writeCheckpointStatus("playing", true, std::nullopt);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        // Taken from the sorted samples by index: of 2000, the median is at 1000 and the 99th
        // percentile at 2000 * 99 / 100 = 1980.
        state.counters["medianMS"] = samples[samples.size() / 2];
        state.counters["p99MS"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    fs::remove(status);
}
// The fixed count keeps those indexes the same from run to run and leaves 19 samples above the
// 99th percentile, so a single outlier doesn't decide it.
BENCHMARK(StatusWriteDuringAMatch)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
