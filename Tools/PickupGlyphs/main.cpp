// Writes the game's glyph images into the folder given on the command line.
#include "PickupGlyphs/GlyphArt.hpp"
#include "Platform/Graphics/ImageFile.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; a wrong count exits with 2, a failed write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (std::string_view name : glyphs::names()) {
        // The extension is appended, not replaced, because names contain dots: "bolt.fill" becomes
        // "bolt.fill.png".
        const std::filesystem::path path = folder / (std::string(name) + ".png");
        try {
            platform::graphics::writePng(glyphs::draw(name), path.string());
        } catch (const platform::graphics::ImageFileError& error) {
            // The first failure ends the run, leaving the images already written in place.
            std::fprintf(stderr, "glyphs: cannot write %s: %s\n", path.c_str(), error.what());
            return 1;
        }
    }
    return 0;
}
