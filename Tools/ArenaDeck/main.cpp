// Writes the arena deck image to the path given on the command line.
#include "ArenaDeck/DeckPainter.hpp"

#include "Platform/Graphics/ImageFile.hpp"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    try {
        // The writer goes through a file beside the destination, so a reader never sees half of it.
        platform::graphics::writeJpeg(arenadeck::paintDeck(), file.string(), arenadeck::jpegQuality);
    } catch (const platform::graphics::ImageFileError& error) {
        std::fprintf(stderr, "arenadeck: cannot write %s: %s\n", file.c_str(), error.cause().c_str());
        return 1;
    }
    return 0;
}
