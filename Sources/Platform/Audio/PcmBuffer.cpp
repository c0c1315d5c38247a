/*
 * Converts decoded audio to another sample rate and channel count. An equal format is returned as
 * a plain copy; otherwise the formats and the output size are checked before any sample memory is
 * allocated. Each output channel is then resampled from its matching source channel or, when the
 * counts differ, from one shared mono average. The same length function serves the size check and
 * the allocation, so the two agree.
 */
#include "Platform/Audio/PcmBuffer.hpp"

#include "Platform/Audio/AudioError.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::audio {

namespace {

// Indexes every channel by the length of the first, so it relies on all channels being equally
// long.
std::vector<float> downmix(const PcmBuffer& buffer)
{
    // Summed in double, so channels of large samples average to a float instead of overflowing.
    std::vector<float> mono(buffer.frameLength());
    const double count = double(buffer.channels.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        double sum = 0;
        for (const auto& channel : buffer.channels)
            sum += channel[i];
        mono[i] = float(sum / count);
    }
    return mono;
}

// Frames of `frames` resampled from one rate to the other.
double resampledLength(std::size_t frames, double from, double to)
{
    if (frames == 0 || from == to) return double(frames);
    // At least one frame, so a very short sound does not vanish: 1 frame from 48000 to 8000 Hz
    // rounds to 0 and becomes 1.
    return std::max(std::round(double(frames) * to / from), 1.0);
}

std::vector<float> resample(const std::vector<float>& in, double from, double to)
{
    if (in.empty() || from == to) return in;
    std::vector<float> out(std::size_t(resampledLength(in.size(), from, to)));
    const double step = from / to;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Multiplied out rather than accumulated, so rounding errors do not build up. From 24000
        // to 48000 Hz the step is 0.5, and output 3 lies at 1.5, halfway between inputs 1 and 2.
        const double position = double(i) * step;
        const auto a = std::min(std::size_t(position), in.size() - 1);
        // Past the last sample both indices meet, which holds that sample instead of reading
        // beyond the end.
        const auto b = std::min(a + 1, in.size() - 1);
        // In double: the difference of two large float samples can overflow float, their blend cannot.
        const double t = position - double(a);
        out[i] = float(double(in[a]) + (double(in[b]) - double(in[a])) * t);
    }
    return out;
}

} // namespace

PcmBuffer convert(const PcmBuffer& buffer, const AudioFormat& format)
{
    if (buffer.format == format) return buffer;
    const double from = buffer.format.sampleRate, to = format.sampleRate;
    // Written as a negated test so that a NaN rate is refused too.
    if (!(from > 0 && to > 0) || !std::isfinite(from) || !std::isfinite(to) || format.channelCount <= 0)
        throw AudioError(AudioErrorCode::corruptFile, "The sound cannot be converted to " +
                                                          std::to_string(format.sampleRate) + " Hz with " +
                                                          std::to_string(format.channelCount) + " channels.");
    // Kept in double, so a huge length is compared with the limit before it is ever cast to an
    // integer.
    const double samples = resampledLength(buffer.frameLength(), from, to) * format.channelCount;
    if (!(samples <= double(maximumConvertedSamples)))
        throw AudioError(AudioErrorCode::corruptFile, "The sound is too long to convert (more than " +
                                                          std::to_string(maximumConvertedSamples) +
                                                          " samples).");
    PcmBuffer out{format, {}};
    const int sourceChannels = int(buffer.channels.size());
    std::vector<float> mono;
    // A source without channels skips this and yields empty output channels.
    if (sourceChannels != format.channelCount && sourceChannels > 0) mono = downmix(buffer);
    for (int c = 0; c < format.channelCount; ++c) {
        const std::vector<float>& source =
            sourceChannels == format.channelCount ? buffer.channels[std::size_t(c)] : mono;
        out.channels.push_back(resample(source, buffer.format.sampleRate, format.sampleRate));
    }
    return out;
}

} // namespace platform::audio
