// Writes the machines' 3-D rigs (Rigs/<id>.glb) and the gantry environment (gantry.hdr) into the
// launcher-art folder given on the command line.
#include "ClanktideCore/Model/Catalog/BotKind.hpp"
#include "MachineRigs/GantryEnvironment.hpp"
#include "MachineRigs/GlbWriter.hpp"
#include "MachineRigs/RigBuilder.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Written beside and renamed, so a reader never sees half a file.
bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    const auto temporary = std::filesystem::path(path.string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LAUNCHER-ART-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder / "Rigs", ec);
    for (clanktide::BotKind kind : clanktide::BotKind::allCases()) {
        const auto path = folder / "Rigs" / (std::string(kind.rawValue()) + ".glb");
        if (!write(path, machinerigs::encodeGlb(machinerigs::buildRig(kind)))) {
            std::fprintf(stderr, "clanktide-rigs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!write(folder / "gantry.hdr", machinerigs::encodeGantry())) {
        std::fprintf(stderr, "clanktide-rigs: cannot write %s\n", (folder / "gantry.hdr").c_str());
        return 1;
    }
    return 0;
}
