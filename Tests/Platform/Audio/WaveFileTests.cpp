/*
 * Exercises readWaveFile on files made on the spot and convert on buffers held in memory. The file
 * tests write into a TempFolder, read back, and compare either the audio or the error's code and
 * the file name in its message. The conversion tests check exact samples first, then the limits on
 * result size, rate and channel count. In the tables of good and bad input, both the normal path
 * and the catch block assert which outcome was expected, so neither can pass unnoticed.
 */
#include "Platform/Audio/AudioError.hpp"
#include "Platform/Audio/WaveFile.hpp"

#include "Platform/Audio/WaveFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::audio;
using audiotest::TempFolder;

TEST(WaveFile, DecodesPcmAndFloatEncodingsIntoChannels)
{
    TempFolder folder;
    struct Case {
        const char* name;
        int encoding;
        AudioFormat format;
        // Largest allowed difference per sample. A 16-bit step is 1/32768, about 3e-5, and a
        // 24-bit step about 1.2e-7, so the limits cover a few steps of rounding; float samples are
        // stored as they are and must match exactly.
        float tolerance;
    };
    const Case cases[] = {
        {"pcm16 mono", SF_FORMAT_PCM_16, {48000, 1}, 1e-4f},
        {"pcm24 stereo", SF_FORMAT_PCM_24, {44100, 2}, 1e-6f},
        {"float mono", SF_FORMAT_FLOAT, {22050, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PcmBuffer written = audiotest::tone(0.1, 300, 0.5f, c.format);
        audiotest::writeWave(folder / "x.wav", written, c.encoding);
        const PcmBuffer read = readWaveFile(folder / "x.wav");
        EXPECT_EQ(read.format, c.format);
        // An ASSERT, because the loop below indexes the written samples by the length that was
        // read.
        ASSERT_EQ(read.frameLength(), written.frameLength());
        // Every 97th frame is enough: 97 shares no factor with the 160-frame period of 300 Hz at
        // 48 kHz, so the checks land on different phases of the wave.
        for (std::size_t ch = 0; ch < read.channels.size(); ++ch)
            for (std::size_t i = 0; i < read.frameLength(); i += 97)
                EXPECT_NEAR(read.channels[ch][i], written.channels[ch][i], c.tolerance);
    }
}

TEST(WaveFile, RefusesFilesThatAreNotWholeWaveAudioAndNamesThem)
{
    TempFolder folder;
    audiotest::writeWave(folder / "good.wav", audiotest::tone(0.2));
    std::string good;
    {
        std::ifstream in(folder / "good.wav", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    audiotest::writeText(folder / "empty.wav", "");
    // Twenty bytes hold the 12-byte RIFF header and the name and size of the format chunk, but
    // none of its fields.
    audiotest::writeText(folder / "header-cut.wav", good.substr(0, 20));
    // The header survives whole but claims about twice the samples that follow. The reader must
    // refuse this and not return a shortened sound.
    audiotest::writeText(folder / "data-cut.wav", good.substr(0, good.size() / 2));
    audiotest::writeText(folder / "text.wav", "this is not a sound at all, just words in a file\n");
    {
        SF_INFO info{48000, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0, 0, 0};
        SNDFILE* aiff = sf_open((folder / "aiff.wav").c_str(), SFM_WRITE, &info);
        const std::vector<float> samples(4800, 0.25f);
        sf_writef_float(aiff, samples.data(), sf_count_t(samples.size()));
        sf_close(aiff);
    }
    // A directory exists but holds no audio, so it counts as corruptFile and not as noSuchFile.
    std::filesystem::create_directory(folder / "folder.wav");

    struct Case {
        const char* name;
        AudioErrorCode code;
    };
    const Case cases[] = {
        {"missing.wav", AudioErrorCode::noSuchFile},     {"empty.wav", AudioErrorCode::corruptFile},
        {"header-cut.wav", AudioErrorCode::corruptFile}, {"data-cut.wav", AudioErrorCode::corruptFile},
        {"text.wav", AudioErrorCode::corruptFile},       {"aiff.wav", AudioErrorCode::corruptFile},
        {"folder.wav", AudioErrorCode::corruptFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readWaveFile(folder / c.name);
            ADD_FAILURE() << "no error";
        } catch (const AudioError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
        }
    }
}

TEST(PcmBuffer, ConvertsChannelsAndRate)
{
    PcmBuffer stereo{{24000, 2}, {{0.5f, 1.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}}};
    // Doubling the rate turns 3 frames into 6. The channel averages are 0, 0.5 and 0; output frame
    // 1 lies at source position 0.5, halfway between the first two, which gives 0.25. Frame 5 lies
    // at 2.5, past the last source frame, and gives 0.
    const PcmBuffer mono = convert(stereo, {48000, 1});
    ASSERT_EQ(mono.channels.size(), 1u);
    ASSERT_EQ(mono.frameLength(), 6u);
    // Averaged channels, then every other frame interpolated.
    const std::vector<float> expected{0.0f, 0.25f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(mono.channels[0][i], expected[i]) << i;

    // At an unchanged rate, mono goes to both channels at full level, not split between them.
    const PcmBuffer up = convert(PcmBuffer{{48000, 1}, {{0.25f, -0.25f}}}, {48000, 2});
    ASSERT_EQ(up.channels.size(), 2u);
    EXPECT_EQ(up.channels[0], up.channels[1]);
    EXPECT_EQ(up.channels[0], (std::vector<float>{0.25f, -0.25f}));
}

TEST(WaveFile, RefusesSampleRatesNoRecordingUsesAndNamesTheFile)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::uint32_t rate;
        // Whether the rate is accepted. Both ends of the range, 8000 and 192000, belong to it;
        // 7999 and 192001 do not.
        bool read;
    };
    const Case cases[] = {
        {"1-GHz.wav", 1'073'749'824, false}, {"1-Hz.wav", 1, false},        {"7999-Hz.wav", 7999, false},
        {"8-kHz.wav", 8000, true},           {"192-kHz.wav", 192000, true}, {"192001-Hz.wav", 192001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is well formed apart from its rate, so only the rate can cause a refusal.
        audiotest::writeWaveClaiming(folder / c.name, c.rate, 16);
        try {
            const PcmBuffer buffer = readWaveFile(folder / c.name);
            EXPECT_TRUE(c.read);
            EXPECT_EQ(buffer.format.sampleRate, c.rate);
        } catch (const AudioError& error) {
            EXPECT_FALSE(c.read) << error.what();
            EXPECT_EQ(error.code(), AudioErrorCode::corruptFile);
            EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
        }
    }
}

TEST(PcmBuffer, RefusesConversionsBeyondItsBoundOrToNoFormat)
{
    struct Case {
        const char* name;
        PcmBuffer buffer;
        AudioFormat format;
        bool converts;
    };
    // The bound applies to the result, not the source. One second at 8 kHz grows to 192,000 x 2 =
    // 384,000 samples and passes, while one second at 48 kHz taken to 1.07 GHz would need over a
    // billion and is refused. An odd source rate is no obstacle when the result is small.
    const Case cases[] = {
        {"a second up to the largest rate", {{8000, 1}, {std::vector<float>(8000)}}, {192000, 2}, true},
        // 1,000 frames at 1 Hz would become 96 million at 48 kHz in stereo.
        {"a 1-Hz sample", {{1, 1}, {std::vector<float>(1000)}}, {48000, 2}, false},
        {"a sample at a rate of 1 GHz, down", {{1.07e9, 1}, {std::vector<float>(4)}}, {48000, 1}, true},
        {"to a rate of 1 GHz", {{48000, 1}, {std::vector<float>(48000)}}, {1.07e9, 1}, false},
        {"to no rate", {{48000, 1}, {std::vector<float>(4)}}, {0, 1}, false},
        {"to a rate that is not a number", {{48000, 1}, {std::vector<float>(4)}}, {std::nan(""), 1}, false},
        {"to no channels", {{48000, 1}, {std::vector<float>(4)}}, {48000, 0}, false},
        {"samples near the float limit",
         {{44100, 3}, std::vector<std::vector<float>>(3, {3e38f, -3e38f, 3e38f})},
         {48000, 1},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const PcmBuffer out = convert(c.buffer, c.format);
            EXPECT_TRUE(c.converts);
            // Float ends near 3.4e38, so in the 3e38 case a plain float sum of the channels, or
            // the 6e38 step between neighbouring frames, would overflow to infinity and fail the
            // loop below.
            EXPECT_LE(out.frameLength() * out.channels.size(), maximumConvertedSamples);
            for (const auto& channel : out.channels)
                for (const float sample : channel)
                    EXPECT_TRUE(std::isfinite(sample));
        } catch (const AudioError& error) {
            EXPECT_FALSE(c.converts) << error.what();
            // The code is corruptFile even when the requested format, not the buffer, is at fault.
            EXPECT_EQ(error.code(), AudioErrorCode::corruptFile);
        }
    }
}
