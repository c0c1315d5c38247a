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

// The same sound in another format: channels are averaged down or copied up, the rate is changed by
// linear interpolation (good enough for the short effects this plays).
PcmBuffer convert(const PcmBuffer& buffer, const AudioFormat& format);

} // namespace platform::audio
