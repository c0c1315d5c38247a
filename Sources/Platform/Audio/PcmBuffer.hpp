#pragma once

#include <cstddef>
#include <vector>

namespace platform::audio {

struct AudioFormat {
    double sampleRate = 48000;
    int channelCount = 1;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Decoded audio: one float vector per channel, all of one length, nominally within -1...1.
struct PcmBuffer {
    AudioFormat format;
    std::vector<std::vector<float>> channels;

    std::size_t frameLength() const { return channels.empty() ? 0 : channels.front().size(); }
    double duration() const { return double(frameLength()) / format.sampleRate; }
};

// The most samples (frames × channels) `convert` makes: a minute of stereo at 192 kHz, far beyond any
// effect the game plays, far below what exhausts memory.
inline constexpr std::size_t maximumConvertedSamples = std::size_t{192000} * 60 * 2;

// The same sound in another format: channels are averaged down or copied up, the rate is changed by
// linear interpolation (good enough for the short effects this plays). Throws AudioError
// (corruptFile) for a format that is not a positive finite rate and channel count, or an output of
// more than `maximumConvertedSamples`.
PcmBuffer convert(const PcmBuffer& buffer, const AudioFormat& format);

} // namespace platform::audio
