#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundsynth {

struct Sample {
    std::string name;
    bool loops = false;         // plays as a seamless loop
    std::vector<float> samples; // mono, at sampleRate, within -1...1
};

// The match sound's seventeen samples, in the order the game loads them.
std::vector<Sample> synthesiseAll();

// A mono 16-bit PCM WAV file's bytes.
std::vector<std::uint8_t> encodeWave(const std::vector<float>& samples, int sampleRate);

} // namespace soundsynth
