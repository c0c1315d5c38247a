/*
 * Times the drawing of a machine card with and without its art, and the writing of the app icon.
 * Each benchmark first makes sure that the shared application exists. The card's images and
 * resource finder are static, so the plain benchmark changes them for the whole process and puts
 * them back at the end.
 */
#include "ClanktideCore/Screens/BrandMark.hpp"
#include "ClanktideCore/Screens/MachineCard.hpp"
#include "Platform/Shell/Application.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace clanktide;

namespace {

void ensureApplication()
{
    if (platform::shell::Application::shared()) return;
    // Static, so that the arguments outlive this call along with the application.
    static int argc = 1;
    static char name[] = "clanktide-screens-benchmarks";
    static char* argv[] = {name, nullptr};
    platform::shell::Application::create(argc, argv, "clanktide-benchmarks");
}

// The launcher's card: 800 × 500 points at backing scale 2, bay and portrait loaded.
void MachineCardDraw(benchmark::State& state)
{
    ensureApplication();
    MachineCard card({0, 0, 800, 500});
    card.show(BotSelection::kilnjaw);
    if (!MachineCard::bay() || !MachineCard::portrait(BotSelection::kilnjaw))
        state.SkipWithError("the front-end art is missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(card.drawLayer(2));
}
BENCHMARK(MachineCardDraw)->Unit(benchmark::kMillisecond);

// The same card without any art: the plain fill, the text and the outline.
void MachineCardDrawPlain(benchmark::State& state)
{
    ensureApplication();
    // Images loaded by an earlier benchmark have to go first, or the card would not be plain.
    MachineCard::forgetImages();
    MachineCard::setResourceFinder([](std::string_view, std::string_view, std::string_view) {
        return std::optional<std::filesystem::path>();
    });
    MachineCard card({0, 0, 800, 500});
    card.show(BotSelection::kilnjaw);
    for (auto _ : state)
        benchmark::DoNotOptimize(card.drawLayer(2));
    MachineCard::setResourceFinder(nullptr);
    MachineCard::forgetImages();
}
BENCHMARK(MachineCardDrawPlain)->Unit(benchmark::kMillisecond);

void BrandMarkWriteIcon(benchmark::State& state)
{
    ensureApplication();
    const auto path = std::filesystem::temp_directory_path() /
                      ("clanktide-icon-bench-" + std::to_string(::getpid()) + ".png");
    // Each round overwrites the same file, so one remove at the end is enough.
    for (auto _ : state)
        BrandMark::writeIcon(path.string());
    std::filesystem::remove(path);
}
BENCHMARK(BrandMarkWriteIcon)->Unit(benchmark::kMillisecond);

} // namespace
