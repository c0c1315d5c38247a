/*
 * Checks the synthesised sound effects first as numbers in memory, then as the WAV files the build
 * wrote. One set is made on first use and shared by the tests; the last test makes a second set to
 * prove that synthesis repeats exactly. Looping samples are tested for a smooth join, and
 * one-shots for silence at both ends. The files must already exist in the source tree.
 */
#include "SoundSynth/Dsp.hpp"
#include "SoundSynth/SampleSynth.hpp"

#include "Platform/Audio/WaveFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace soundsynth;

namespace {

// Synthesised once and kept for the whole run, so references and pointers into the vector stay
// valid between tests.
const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = synthesiseAll();
    return all;
}

// The design limits for one sample; the length may equal either end of the range.
struct Expected {
    bool loops;
    double shortest, longest; // seconds
};

const std::map<std::string, Expected>& designed()
{
    static const std::map<std::string, Expected> table{
        {"drive", {true, 1, 2}},          {"gear", {true, 1, 2}},         {"disk", {true, 1, 2}},
        {"flywheel", {true, 1, 2}},       {"jet", {true, 1, 2}},          {"signal", {false, 0.5, 1}},
        {"linkage", {false, 0.06, 0.15}}, {"bite0", {false, 0.15, 0.3}},  {"bite1", {false, 0.15, 0.3}},
        {"bite2", {false, 0.15, 0.3}},    {"hammer0", {false, 0.3, 0.6}}, {"hammer1", {false, 0.3, 0.6}},
        {"hammer2", {false, 0.3, 0.6}},   {"scrape0", {false, 0.3, 0.5}}, {"scrape1", {false, 0.3, 0.5}},
        {"thud0", {false, 0.12, 0.25}},   {"thud1", {false, 0.12, 0.25}},
    };
    return table;
}

// Rounds to the 16-bit step a file would store. 0.00001 scales to 0.33 and becomes 0, while
// 0.00002 scales to 0.66 and becomes one step, so only what would be written as zero counts as
// silence.
double quantised(float x) { return std::lround(double(x) * 32767.0) / 32767.0; }

} // namespace

TEST(SampleSynth, MakesTheSeventeenSamplesInLoadingOrderAsDesigned)
{
    const std::vector<std::string> order{"drive",   "gear",    "disk",    "flywheel", "jet",     "signal",
                                         "linkage", "bite0",   "bite1",   "bite2",    "hammer0", "hammer1",
                                         "hammer2", "scrape0", "scrape1", "thud0",    "thud1"};
    // Ends the test on a wrong count, since the loop indexes samples by position in `order`.
    ASSERT_EQ(samples().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Sample& s = samples()[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.name, order[i]);
        const Expected& e = designed().at(s.name);
        const double seconds = double(s.samples.size()) / sampleRate;
        EXPECT_EQ(s.loops, e.loops);
        EXPECT_GE(seconds, e.shortest);
        EXPECT_LE(seconds, e.longest);
        // Peaks sit at -3 dBFS: loud, never clipped.
        float peak = 0;
        for (float x : s.samples)
            peak = std::max(peak, std::abs(x));
        // -3 dBFS is 10^(-3/20), about 0.708 of full scale.
        EXPECT_NEAR(peak, 0.708, 0.001);
        // Loops are exempt: they may start and end at any level as long as the two ends meet.
        if (!s.loops) {
            EXPECT_EQ(quantised(s.samples.front()), 0) << "starts with a click";
            EXPECT_EQ(quantised(s.samples.back()), 0) << "does not end in silence";
        }
    }
}

TEST(SampleSynth, LoopsJoinTheirEndToTheirStartWithoutASeam)
{
    for (const Sample& s : samples()) {
        if (!s.loops) continue;
        SCOPED_TRACE(s.name);
        const auto& x = s.samples;
        double sum = 0, largest = 0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            const double step = std::abs(double(x[i]) - double(x[i - 1]));
            sum += step;
            largest = std::max(largest, step);
        }
        // The mean step between neighbours, used as the yardstick for this sample: n values have n
        // - 1 steps between them.
        const double typical = sum / double(x.size() - 1);
        // When the loop repeats, the last value is followed by the first, so their difference is
        // the step heard at the join.
        const double seam = std::abs(double(x.front()) - double(x.back()));
        EXPECT_LE(seam, largest);
        EXPECT_LE(seam, 4 * typical);
        // A whole-cycle loop also keeps its slope across the join.
        const double slopeBefore = double(x[x.size() - 1]) - double(x[x.size() - 2]);
        const double slopeAfter = double(x[1]) - double(x[0]);
        // Compares the last step before the join with the first one after it. Ends that meet in
        // level but not in direction would still leave a kink.
        EXPECT_LE(std::abs(slopeAfter - slopeBefore), 4 * typical);
    }
}

TEST(SampleSynth, VariantsOfAnImpactFamilyDiffer)
{
    std::map<std::string, const Sample*> byName;
    for (const Sample& s : samples())
        byName[s.name] = &s;
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"bite0", "bite1"},     {"bite1", "bite2"},     {"bite0", "bite2"},     {"hammer0", "hammer1"},
        {"hammer1", "hammer2"}, {"hammer0", "hammer2"}, {"scrape0", "scrape1"}, {"thud0", "thud1"}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a + " vs " + b);
        const auto& x = byName.at(a)->samples;
        const auto& y = byName.at(b)->samples;
        // Variants may differ in length, so just the stretch they share is compared, aligned at
        // the start.
        const std::size_t n = std::min(x.size(), y.size());
        double dot = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i < n; ++i)
            dot += x[i] * y[i], xx += x[i] * x[i], yy += y[i] * y[i];
        // Normalised correlation, which ignores loudness: a copy at half volume has dot = 0.5 xx
        // and yy = 0.25 xx, giving 1. The absolute value makes an inverted copy count as the same
        // sound.
        EXPECT_LT(std::abs(dot) / std::sqrt(xx * yy), 0.5);
    }
}

TEST(SampleSynth, WritesTheSameBytesEveryTimeAndTheBuildUsedThem)
{
    // A fresh set, not the shared one, so the comparison below is between two separate runs.
    const std::vector<Sample> again = synthesiseAll();
    const std::filesystem::path built = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources/Audio";
    for (std::size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(again[i].name);
        const auto bytes = encodeWave(again[i].samples, int(sampleRate));
        EXPECT_EQ(bytes, encodeWave(samples()[i].samples, int(sampleRate)));

        const auto path = built / (again[i].name + ".wav");
        std::ifstream in(path, std::ios::binary);
        // Stops before reading, as a stream that failed to open would give empty bytes and a less
        // helpful failure.
        ASSERT_TRUE(in) << path << " was not generated by the build";
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(file, bytes);

        const auto decoded = platform::audio::readWaveFile(path);
        EXPECT_EQ(decoded.format, (platform::audio::AudioFormat{sampleRate, 1}));
        // The loop below reads both sides up to this length, so it must match first.
        ASSERT_EQ(decoded.frameLength(), again[i].samples.size());
        // Every 101st frame is enough to catch a wrong scale or offset. The tolerance of 1e-4 is
        // about three 16-bit steps, which leaves room for rounding.
        for (std::size_t f = 0; f < decoded.frameLength(); f += 101)
            EXPECT_NEAR(decoded.channels[0][f], again[i].samples[f], 1e-4);
    }
}
