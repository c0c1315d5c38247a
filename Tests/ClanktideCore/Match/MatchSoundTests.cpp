/*
 * Runs a real countdown with a fake audio engine and counts which samples the arena sound
 * schedules. The samples are generated waves of differing lengths, and the length is what later
 * identifies a scheduled buffer. The sound must be prepared from the folder before the scene
 * starts handing it frames.
 */
#include "ClanktideCore/Arena/ArenaSound.hpp"
#include "ClanktideCore/Arena/FakeAudioEngine.hpp"
#include "MatchFixture.hpp"
#include "Platform/Audio/WaveFixtures.hpp"

#include <gtest/gtest.h>

using namespace clanktide;
using clanktide::testing::RecordedMatch;
using platform::audio::PcmBuffer;
using platform::audio::ScheduleOption;

// The scene hands the sound its phase and the countdown's whole seconds every frame: three ticks
// for 3, 2, 1, then the fight's signal.
TEST(MatchSound, CountdownTicksAndTheFightSignalReachTheSound)
{
    audiotest::TempFolder folder;
    // Each sample gets its own length, 480 + 16 * i frames, so index 3 is 528 frames long. The
    // same formula is used in the lookup below, and the two must change together.
    for (std::size_t i = 0; i < ArenaSound::sampleNames.size(); ++i)
        audiotest::writeWave(folder.path() / (std::string(ArenaSound::sampleNames[i]) + ".wav"),
                             PcmBuffer{{48000, 1}, {std::vector<float>(480 + 16 * i, 0.25f)}});
    auto engine = std::make_shared<audiotest::FakeAudioEngine>();
    auto sound = std::make_shared<ArenaSound>(engine, folder.path());
    sound->prepare();

    RecordedMatch m(RecordedMatch::countdownOptions());
    m.scene().sound = sound;
    // 240 frames at 60 Hz make 4 s, enough to pass the three-second countdown and enter the fight.
    for (int i = 0; i < 240; ++i)
        m.run.frame(1.0 / 60);
    ASSERT_EQ(m.scene().lifecycle().phase, HUDMatchPhase::fight);

    // Finds the sample's index and counts the interrupting buffers of that length. The name must
    // be one of sampleNames, since the search has no end check.
    auto named = [&](std::string_view name) {
        std::size_t index = 0;
        while (ArenaSound::sampleNames[index] != name)
            ++index;
        int count = 0;
        for (const auto& s : engine->scheduled)
            if (s.option == ScheduleOption::interrupts && s.buffer->frameLength() == 480 + 16 * index)
                ++count;
        return count;
    };
    EXPECT_EQ(named("linkage"), 3);
    EXPECT_EQ(named("signal"), 1);

    // Taken back by the host, it hears nothing more.
    m.scene().sound.reset();
    std::size_t heard = engine->scheduled.size();
    // A knockout gives the scene something to react to during the next second, which makes the
    // unchanged count meaningful.
    m.match().opponent().hp = 0;
    for (int i = 0; i < 60; ++i)
        m.run.frame(1.0 / 60);
    EXPECT_EQ(engine->scheduled.size(), heard);
}
