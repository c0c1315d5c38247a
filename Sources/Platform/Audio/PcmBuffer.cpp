#include "Platform/Audio/PcmBuffer.hpp"

#include <algorithm>
#include <cmath>

namespace platform::audio {

namespace {

std::vector<float> downmix(const PcmBuffer& buffer)
{
    std::vector<float> mono(buffer.frameLength(), 0.0f);
    const float share = 1.0f / float(buffer.channels.size());
    for (const auto& channel : buffer.channels)
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] += channel[i] * share;
    return mono;
}

std::vector<float> resample(const std::vector<float>& in, double from, double to)
{
    if (in.empty() || from == to) return in;
    const auto length = std::size_t(std::llround(double(in.size()) * to / from));
    std::vector<float> out(std::max<std::size_t>(length, 1));
    const double step = from / to;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double position = double(i) * step;
        const auto a = std::min(std::size_t(position), in.size() - 1);
        const auto b = std::min(a + 1, in.size() - 1);
        const float t = float(position - double(a));
        out[i] = in[a] + (in[b] - in[a]) * t;
    }
    return out;
}

} // namespace

PcmBuffer convert(const PcmBuffer& buffer, const AudioFormat& format)
{
    if (buffer.format == format) return buffer;
    PcmBuffer out{format, {}};
    const int sourceChannels = int(buffer.channels.size());
    std::vector<float> mono;
    if (sourceChannels != format.channelCount && sourceChannels > 0) mono = downmix(buffer);
    for (int c = 0; c < format.channelCount; ++c) {
        const std::vector<float>& source =
            sourceChannels == format.channelCount ? buffer.channels[std::size_t(c)] : mono;
        out.channels.push_back(resample(source, buffer.format.sampleRate, format.sampleRate));
    }
    return out;
}

} // namespace platform::audio
