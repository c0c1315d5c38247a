// Writes the armour and hardware atlases into the folder given on the command line.
#include "FactoryAtlas/AtlasPainter.hpp"

#include "Platform/Graphics/ImageFile.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        factoryatlas::writeAtlases(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "factoryatlas: %s\n", error.what());
        return 1;
    }
    return 0;
}
