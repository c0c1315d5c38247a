// Writes the front end's bay picture and the fifteen machine portraits into the folder given on
// the command line (LauncherArt). The portraits need GL: run it under a display.
#include "FrontEndArt/BayPainter.hpp"
#include "FrontEndArt/PortraitPainter.hpp"

#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "Platform/Graphics/ImageFile.hpp"
#include "Platform/Render/Renderer.hpp"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Fixed, so every build writes the same bytes.
constexpr double bayQuality = 0.88;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder / "RigPortraits");
        auto start = std::chrono::steady_clock::now();
        platform::graphics::writeJpeg(frontendart::paintBay(), (folder / "pit.jpg").string(), bayQuality);
        std::printf("front-end art: bay picture in %.2f s\n", secondsSince(start));

        QGuiApplication application(argc, argv);
        start = std::chrono::steady_clock::now();
        platform::render::Renderer renderer;
        for (clanktide::BotKind kind : clanktide::BotKind::allCases()) {
            const std::string name = std::string(kind.rawValue()) + ".png";
            platform::graphics::writePng(frontendart::paintPortrait(renderer, kind),
                                         (folder / "RigPortraits" / name).string());
        }
        std::printf("front-end art: %zu portraits in %.2f s\n", clanktide::BotKind::allCases().size(),
                    secondsSince(start));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frontendart: %s\n", error.what());
        return 1;
    }
    return 0;
}
