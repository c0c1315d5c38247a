/*
 * Helpers for tests that make, write and measure sound. tone() builds a buffer, the write
 * functions turn audio or raw text into files, and listen() reduces a stereo recording to its
 * length, channel energies and peak. TempFolder owns the scratch files; waveBackEndOutput() keeps
 * one for the whole process and points OpenAL Soft at a file in it, so it must be called before
 * OpenAL Soft reads its configuration.
 */
#pragma once

#include "Platform/Audio/PcmBuffer.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace audiotest {

// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "clanktide-audio-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern holds the real folder name only
        // after this call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // A copy's destructor would remove the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline platform::audio::PcmBuffer tone(double seconds, double frequency = 440, float amplitude = 0.5f,
                                       platform::audio::AudioFormat format = {})
{
    platform::audio::PcmBuffer buffer{format, {}};
    // Rounding guards against a product that falls just under a whole number: 0.1 s at 22050 Hz
    // has to give 2205 frames, not 2204.
    const auto frames = std::size_t(std::lround(seconds * format.sampleRate));
    buffer.channels.assign(std::size_t(format.channelCount), std::vector<float>(frames));
    for (auto& channel : buffer.channels)
        for (std::size_t i = 0; i < frames; ++i)
            channel[i] =
                amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / format.sampleRate));
    return buffer;
}

inline void writeWave(const std::filesystem::path& path, const platform::audio::PcmBuffer& buffer,
                      int encoding = SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.samplerate = int(buffer.format.sampleRate);
    info.channels = buffer.format.channelCount;
    info.format = SF_FORMAT_WAV | encoding;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    const std::size_t frames = buffer.frameLength();
    const auto channels = std::size_t(info.channels);
    // libsndfile takes the channels interleaved, sample c of frame f at f * channels + c; in
    // stereo, the right sample of frame 3 sits at index 7.
    std::vector<float> interleaved(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c)
            interleaved[f * channels + c] = buffer.channels[c][f];
    sf_writef_float(file, interleaved.data(), sf_count_t(frames));
    sf_close(file);
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    // Writes the string's full length, zero bytes included, which writeWaveClaiming relies on for
    // its silence.
    std::ofstream(path, std::ios::binary) << text;
}

// A mono 16-bit PCM file of silence written byte by byte, so its header can claim any rate.
inline void writeWaveClaiming(const std::filesystem::path& path, std::uint32_t sampleRate,
                              std::uint32_t frames)
{
    std::string bytes;
    // Lowest byte first, as RIFF requires, whatever the host's own order: 48000, or 0xBB80,
    // becomes 80 BB 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        bytes += char(v & 0xFF);
        bytes += char(v >> 8);
    };
    bytes += "RIFF";
    // Counts all the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header and 2 per frame. Sixteen frames give 68.
    u32(36 + 2 * frames);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(sampleRate);
    // Bytes per second, at two bytes per mono frame. The product fits 32 bits for rates below
    // 2^31.
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(2 * frames);
    bytes += std::string(2 * std::size_t(frames), '\0');
    writeText(path, bytes);
}

// What a stereo recording holds.
struct Heard {
    double seconds = 0; // from the first to the last audible frame
    double left = 0;    // energy per channel
    double right = 0;
    float peak = 0;
};

// Audible: above `threshold` in either channel.
inline Heard listen(const platform::audio::PcmBuffer& output, float threshold = 0.002f)
{
    Heard heard;
    std::size_t first = 0, last = 0;
    bool any = false;
    for (std::size_t i = 0; i < output.frameLength(); ++i) {
        // The buffer must have at least two channels; mono input has no index 1.
        const float l = output.channels[0][i], r = output.channels[1][i];
        heard.left += double(l) * l;
        heard.right += double(r) * r;
        heard.peak = std::max({heard.peak, std::abs(l), std::abs(r)});
        // The two magnitudes are added, so 0.0015 in both channels at once counts as audible at
        // the default threshold.
        if (std::abs(l) + std::abs(r) > threshold) {
            if (!any) first = i;
            last = i, any = true;
        }
    }
    // Both end frames count, hence the + 1: frames 100 to 12099 are 12,000 frames, 0.25 s at 48
    // kHz. Quiet gaps in between are included, and a silent recording keeps 0.
    if (any) heard.seconds = double(last - first + 1) / output.format.sampleRate;
    return heard;
}

// OpenAL Soft reads its configuration once per process, so every test of a process shares one: the
// wave-file back end, rewriting this output file each time a device opens.
inline const std::filesystem::path& waveBackEndOutput()
{
    // Static, so the folder outlives every engine a test creates; it is declared before the output
    // path because the lambda uses it.
    static TempFolder folder;
    static const std::filesystem::path output = [] {
        const auto conf = folder / "alsoft.conf";
        writeText(conf, "[general]\ndrivers=wave\nchannels=stereo\nfrequency=48000\n"
                        "sample-type=int16\nhrtf=false\n[wave]\nfile=" +
                            (folder / "out.wav").string() + "\n");
        // The final 1 replaces a value already set, so a configuration from the user's environment
        // does not apply.
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return folder / "out.wav";
    }();
    return output;
}

} // namespace audiotest
