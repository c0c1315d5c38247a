/*
 * Writes arbitrary bytes to a scratch wave file, reads it back as audio and converts what was
 * read, checking the result at each stage. A refused file ends the run early, once its AudioError
 * is seen to name the file. An accepted one must have a usable rate and equally long, non-empty
 * channels before it goes through two conversions.
 */
#include "FuzzCheck.hpp"

#include "Platform/Audio/AudioError.hpp"
#include "Platform/Audio/WaveFile.hpp"

#include <cmath>
#include <fstream>

// Any bytes as a sample file: a typed error, or audio at a real rate whose conversion to the match's
// format is bounded and keeps finite samples finite.

namespace fuzz {

using namespace platform::audio;

namespace {

bool allFinite(const PcmBuffer& buffer)
{
    for (const auto& channel : buffer.channels)
        for (const float sample : channel)
            if (!std::isfinite(sample)) return false;
    return true;
}

} // namespace

void checkWaveFile(std::span<const std::uint8_t> bytes)
{
    static const std::filesystem::path file = scratchFolder("wave") / "fuzz.wav";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // readWaveFile opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PcmBuffer buffer;
    try {
        buffer = readWaveFile(file);
    } catch (const AudioError& error) {
        expect(std::string(error.what()).find("fuzz.wav") != std::string::npos, "an error names the file");
        return;
    }
    expect(buffer.format.sampleRate >= minimumSampleRate && buffer.format.sampleRate <= maximumSampleRate,
           "a sample's rate lies within the rates recordings use");
    expect(buffer.format.channelCount == int(buffer.channels.size()) && buffer.frameLength() > 0,
           "a sample has frames in every channel");
    for (const auto& channel : buffer.channels)
        expect(channel.size() == buffer.frameLength(), "every channel has the same length");

    for (const AudioFormat format : {AudioFormat{48000, 2}, AudioFormat{8000, 1}}) {
        try {
            const PcmBuffer converted = convert(buffer, format);
            expect(converted.frameLength() * converted.channels.size() <= maximumConvertedSamples,
                   "a conversion stays within its bound");
            // A float file can itself hold NaN or infinity, so finite output is demanded only of
            // finite input.
            expect(!allFinite(buffer) || allFinite(converted), "finite samples convert to finite samples");
        } catch (const AudioError&) {
        }
    }
}

} // namespace fuzz
