/*
 * Plays generated tones through OpenALEngine into OpenAL Soft's wave-file back end and measures
 * the recorded file. Each test calls waveOutput() first, because the configuration must be in the
 * environment before OpenAL Soft reads it. A recording is read only after engine.stop(), and must
 * be read before another engine opens a device and rewrites the same file. Timing comes from real
 * sleeps, so the limits leave room for delays.
 */
#include "Platform/Audio/AudioError.hpp"
#include "Platform/Audio/OpenALEngine.hpp"
#include "Platform/Audio/WaveFile.hpp"

#include "Platform/Audio/WaveFixtures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform::audio;

namespace {

const std::filesystem::path& waveOutput() { return audiotest::waveBackEndOutput(); }

// Runs the device for a while, closes it and reads back what it played.
audiotest::Heard record(OpenALEngine& engine, double seconds)
{
    // The sleep has to outlast the sound, or its measured length would be cut short; callers allow
    // 0.5 s for tones of at most 0.3 s.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    engine.stop();
    return audiotest::listen(readWaveFile(waveOutput()));
}

std::shared_ptr<const PcmBuffer> toneBuffer(double seconds)
{
    return std::make_shared<const PcmBuffer>(audiotest::tone(seconds, 440, 0.5f));
}

} // namespace

TEST(OpenALEngine, PlaysABufferForItsLengthOnTheSideItIsPannedTo)
{
    waveOutput();
    struct Case {
        float pan;
        int side; // -1 left, 0 both, 1 right
    };
    for (const Case c : {Case{-0.8f, -1}, Case{0.0f, 0}, Case{0.8f, 1}}) {
        SCOPED_TRACE(c.pan);
        OpenALEngine engine;
        AudioPlayer& player = engine.attachPlayer();
        engine.connect(player, {48000, 1});
        player.setPan(c.pan);
        engine.start();
        ASSERT_TRUE(engine.isRunning());
        player.scheduleBuffer(toneBuffer(0.25), ScheduleOption::interrupts);
        player.play();
        const audiotest::Heard heard = record(engine, 0.5);
        EXPECT_NEAR(heard.seconds, 0.25, 0.01);
        // Runs from -1, all energy on the left, to 1, all on the right. Multiplying by side below
        // lets one check serve both panned cases: -0.95 with side -1 gives 0.95. Silence gives
        // 0/0, a NaN, which fails either check.
        const double balance = (heard.right - heard.left) / (heard.right + heard.left);
        if (c.side == 0) {
            EXPECT_NEAR(balance, 0, 0.02);
        } else {
            EXPECT_GT(balance * c.side, 0.9);
        }
    }
}

TEST(OpenALEngine, RateStageSpeedsUpAndMixerGainsMultiply)
{
    waveOutput();
    auto run = [](float rate, float mixerVolume, float mainVolume) {
        OpenALEngine engine;
        AudioPlayer& player = engine.attachPlayer();
        AudioRateStage& stage = engine.attachRateStage();
        AudioMixer& mixer = engine.attachMixer();
        engine.connect(player, stage, mixer, {48000, 1});
        stage.setRate(rate);
        mixer.setOutputVolume(mixerVolume);
        engine.mainMixer().setOutputVolume(mainVolume);
        // If stop() left this looping buffer queued, the tone would fill the whole recording and
        // miss the expected 0.3 s.
        player.scheduleBuffer(toneBuffer(0.3), ScheduleOption::loops);
        player.stop(); // a stopped player forgets its queue
        player.scheduleBuffer(toneBuffer(0.3), ScheduleOption::once);
        player.play(); // set up before the device exists
        engine.start();
        return record(engine, 0.5);
    };
    const audiotest::Heard normal = run(1, 1, 1);
    const audiotest::Heard fast = run(2, 0.5f, 0.5f);
    EXPECT_NEAR(normal.seconds, 0.3, 0.01);
    // Rate 2 plays 0.3 s of tone in 0.15 s, and gains of 0.5 and 0.5 leave 0.25 of the peak.
    // Comparing peaks as a ratio cancels any fixed gain common to both runs.
    EXPECT_NEAR(fast.seconds, 0.15, 0.01);
    EXPECT_NEAR(fast.peak / normal.peak, 0.25, 0.02);
}

TEST(OpenALEngine, LoopsUntilStoppedAndAnIdlePlayerStartsTheNextBufferAtOnce)
{
    waveOutput();
    OpenALEngine engine;
    AudioPlayer& loop = engine.attachPlayer();
    AudioPlayer& shot = engine.attachPlayer();
    engine.connect(loop, {48000, 1});
    engine.connect(shot, {48000, 1});
    // Hard left and hard right keep the two players apart, so each can be measured from its own
    // channel.
    loop.setPan(-1);
    shot.setPan(1);
    engine.start();
    loop.scheduleBuffer(toneBuffer(0.05), ScheduleOption::loops);
    loop.play();
    shot.scheduleBuffer(toneBuffer(0.05), ScheduleOption::interrupts);
    shot.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(shot.isPlaying()); // ran dry, still "playing"
    // No play() follows: the player still counts as playing, so this buffer has to sound as soon
    // as it is scheduled.
    shot.scheduleBuffer(toneBuffer(0.05), ScheduleOption::once);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    loop.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.stop();

    const PcmBuffer output = readWaveFile(waveOutput());
    // The loop sounded for the whole 0.4 s on the left; the shot twice, 0.05 s each, on the right.
    PcmBuffer left{output.format, {output.channels[0], std::vector<float>(output.frameLength())}};
    // The silent second channel gives listen() the stereo input it needs and keeps the shot out of
    // the loop's measured span.
    const double looped = audiotest::listen(left).seconds;
    EXPECT_GT(looped, 0.38);
    EXPECT_LT(looped, 0.8);
    // Counting loud frames leaves out the gap between the two shots, which a first-to-last span
    // would include. Two shots of 0.05 s make about 4,800 frames, less the few near the sine's
    // zero crossings.
    std::size_t rightFrames = 0;
    for (float x : output.channels[1])
        rightFrames += std::abs(x) > 0.01f;
    EXPECT_NEAR(double(rightFrames) / 48000, 0.1, 0.01);
}

TEST(OpenALEngine, StartFailsWithATypedErrorWithoutADeviceAndPauseStopsRunning)
{
    waveOutput();
    OpenALEngine missing("no such device");
    AudioPlayer& player = missing.attachPlayer();
    missing.connect(player, {48000, 1});
    // Scheduling and playing need no device; the failure has to come from start().
    player.scheduleBuffer(toneBuffer(0.1), ScheduleOption::loops);
    player.play();
    try {
        missing.start();
        ADD_FAILURE() << "started";
    } catch (const AudioError& error) {
        EXPECT_EQ(error.code(), AudioErrorCode::deviceUnavailable);
    }
    EXPECT_FALSE(missing.isRunning());

    OpenALEngine engine;
    engine.start();
    engine.pause();
    EXPECT_FALSE(engine.isRunning());
    engine.start();
    EXPECT_TRUE(engine.isRunning());
}

TEST(OpenALEngine, AnInterruptingBufferCutsOffTheOneUnderWay)
{
    waveOutput();
    OpenALEngine engine;
    AudioPlayer& player = engine.attachPlayer();
    engine.connect(player, {48000, 1});
    engine.start();
    player.scheduleBuffer(toneBuffer(0.4), ScheduleOption::interrupts);
    player.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.scheduleBuffer(toneBuffer(0.05), ScheduleOption::interrupts);
    const audiotest::Heard heard = record(engine, 0.5);
    // About 0.1 s of the first, then the whole second: far less than the first's 0.4 s.
    EXPECT_GT(heard.seconds, 0.12);
    // Had the second buffer waited behind the first, the sound would last about 0.45 s and break
    // this limit.
    EXPECT_LT(heard.seconds, 0.4);
}
