/*
 * Loads a WAV file through libsndfile into one float vector per channel. The file system is asked
 * first, then the RIFF header's own size is compared with the file's, and only then does the
 * decoder open it. What the decoder reports is checked before it sizes any buffer, and the
 * interleaved samples are finally split by channel. Both file handles are owned by smart pointers,
 * so each throw closes them.
 */
#include "Platform/Audio/WaveFile.hpp"

#include "Platform/Audio/AudioError.hpp"

#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace platform::audio {

namespace {

struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

bool isWave(int format)
{
    // The mask drops the sample encoding and byte order, leaving just the container type to
    // compare.
    const int major = format & SF_FORMAT_TYPEMASK;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
}

std::uint32_t littleEndian32(const unsigned char* p)
{
    // Each byte is widened before shifting, so a high top byte cannot overflow a signed int, and
    // the host's byte order does not matter. Bytes 24 08 00 00 (hex) give 2084.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The decoder quietly plays what is left of a cut-off file; a sample missing its tail must be refused.
// Throws readFailed when the file cannot be opened at all.
bool declaresMoreThanItHolds(const std::filesystem::path& path, std::uintmax_t size)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw AudioError(AudioErrorCode::readFailed,
                         "The file \"" + path.string() + "\" could not be opened.");
    unsigned char header[12];
    // Files too short for a header, or with another tag such as RF64, are left to the decoder to
    // judge.
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
    if (std::memcmp(header, "RIFF", 4) != 0) return false;
    const std::uint32_t declared = littleEndian32(header + 4);
    // Streaming writers leave the size 0 or all ones.
    if (declared == 0 || declared == 0xFFFFFFFFu) return false;
    // The RIFF size leaves out the 8 bytes of the tag and the size field: a declared 2084 needs a
    // file of 2092 bytes. Widening first keeps the sum from wrapping, and extra bytes at the end
    // are accepted.
    return std::uintmax_t(declared) + 8 > size;
}

} // namespace

PcmBuffer readWaveFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code overloads report failure through their result, so callers get an AudioError
    // rather than a filesystem exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (std::filesystem::exists(path, ec)) throw AudioError::corruptFile(path, "not a regular file");
        throw AudioError::noSuchFile(path);
    }
    if (std::filesystem::file_size(path, ec) == 0) throw AudioError::corruptFile(path, "empty file");

    if (declaresMoreThanItHolds(path, std::filesystem::file_size(path, ec)))
        throw AudioError::corruptFile(path, "truncated file");

    // libsndfile wants the format field zero when opening for reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open(path.c_str(), SFM_READ, &info));
    // With no handle to ask, a null argument fetches the error of the failed open.
    if (!file) throw AudioError::corruptFile(path, sf_strerror(nullptr));
    if (!isWave(info.format)) throw AudioError::corruptFile(path, "not a WAV file");
    // Must precede the casts below, where a negative count would turn into a huge size.
    if (info.frames <= 0 || info.channels <= 0) throw AudioError::corruptFile(path, "no audio frames");
    if (info.samplerate < minimumSampleRate || info.samplerate > maximumSampleRate)
        throw AudioError::corruptFile(path, "sample rate " + std::to_string(info.samplerate) +
                                                " Hz outside " + std::to_string(minimumSampleRate) + "–" +
                                                std::to_string(maximumSampleRate) + " Hz");

    const auto frames = std::size_t(info.frames);
    const auto channels = std::size_t(info.channels);
    std::vector<float> interleaved;
    try {
        interleaved.resize(frames * channels);
    } catch (const std::bad_alloc&) {
        throw AudioError::corruptFile(path, "too long to hold in memory");
    }
    // This call counts frames, not single samples, so its result compares directly with
    // info.frames.
    const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
    if (read != info.frames) throw AudioError::corruptFile(path, "truncated audio data");

    PcmBuffer buffer{{double(info.samplerate), info.channels}, {}};
    // Sample c of frame f sits at f * channels + c; in stereo, frame 3 of the second channel is at
    // index 7.
    buffer.channels.assign(channels, std::vector<float>(frames));
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c)
            buffer.channels[c][f] = interleaved[f * channels + c];
    return buffer;
}

} // namespace platform::audio
