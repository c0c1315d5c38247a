// Writes the match sound's samples into the folder given on the command line.
#include "SoundSynth/Dsp.hpp"
#include "SoundSynth/SampleSynth.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& sample : soundsynth::synthesiseAll()) {
        const auto bytes = soundsynth::encodeWave(sample.samples, int(soundsynth::sampleRate));
        const auto path = folder / (sample.name + ".wav");
        // Written beside and renamed, so a reader never sees half a file.
        const auto temporary = folder / (sample.name + ".wav.part");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "soundsynth: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            std::fprintf(stderr, "soundsynth: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
