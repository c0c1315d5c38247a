/*
 * Drives ArenaSound through phases, machine voices and impacts and checks what reaches the audio
 * engine. A fake engine records players, rates, mixer levels and a log of scheduled buffers; two
 * tests use the real OpenAL engine instead. Samples are recognised by length alone: writeSamples
 * gives each name its own frame count and nameOf turns a count back into the name. The fixture
 * reads the log from where it last stopped, so a test must take the shots of one step before it
 * checks the next.
 */
#include "ClanktideCore/Arena/ArenaSound.hpp"

#include "ClanktideCore/Arena/FakeAudioEngine.hpp"
#include "Platform/Audio/AudioError.hpp"
#include "Platform/Audio/OpenALEngine.hpp"
#include "Platform/Audio/WaveFile.hpp"
#include "Platform/Audio/WaveFixtures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace clanktide;
using namespace platform::audio;
using audiotest::FakeAudioEngine;

namespace {

constexpr double frame = 1.0 / 60;

// Tiny fixture samples whose lengths tell them apart.
std::size_t fixtureFrames(std::size_t index) { return 480 + 16 * index; }

// Writes the first count names in sampleNames order, so a smaller count leaves the later samples
// missing. Calling it on a folder that exists is fine, and a test may then overwrite single files
// to spoil them.
void writeSamples(const std::filesystem::path& folder, std::size_t count = ArenaSound::sampleNames.size())
{
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < count; ++i) {
        PcmBuffer buffer{{48000, 1}, {std::vector<float>(fixtureFrames(i), 0.25f)}};
        audiotest::writeWave(folder / (std::string(ArenaSound::sampleNames[i]) + ".wav"), buffer);
    }
}

// Matches on frame count, which works because fixture lengths differ by 16 frames: 480 is the
// first name, 496 the second. A buffer of another length, such as a real sample, gives "?".
std::string nameOf(const std::shared_ptr<const PcmBuffer>& buffer)
{
    for (std::size_t i = 0; i < ArenaSound::sampleNames.size(); ++i)
        if (buffer->frameLength() == fixtureFrames(i)) return std::string(ArenaSound::sampleNames[i]);
    return "?";
}

MachineVoice still(BotKind kind = BotKind::kilnjaw) { return MachineVoice{.kind = kind}; }

// Only the source and the severity are set; the other fields of the event keep their defaults.
AcceptedDamageEvent hit(AcceptedDamageEvent::Source source, double severity = 13)
{
    AcceptedDamageEvent event;
    event.source = source;
    event.rawSeverity = severity;
    return event;
}

class ArenaSoundTest : public ::testing::Test {
protected:
    // The sound is constructed before its sample files exist, which works because they are read
    // later, on the first load, prepare or update. The callbacks are set in the body, when uptime
    // and logged have been initialised.
    ArenaSoundTest() : engine(std::make_shared<FakeAudioEngine>()), sound(engine, folder.path())
    {
        writeSamples(folder.path());
        sound.setUptime([this] { return uptime; });
        sound.setLog([this](std::string_view line) { logged.emplace_back(line); });
    }

    // Loop tracks: players, rate stages and mixers 0...5 in order; the one-shot players follow.
    FakeAudioEngine::Player& source(std::size_t loop) { return *engine->players.at(loop); }
    float rate(std::size_t loop) { return engine->rates.at(loop)->rate(); }
    float level(std::size_t loop) { return engine->mixers.at(loop)->outputVolume(); }
    // The six loop players come first, so the one-shot players are 6 to 13, which makes the 14
    // players that the tests count.
    FakeAudioEngine::Player& shot(std::size_t i) { return *engine->players.at(6 + i); }

    // One-shots scheduled since the last call, as "name@level" with the pan checked separately.
    struct Shot {
        std::string name;
        float level;
        float pan;
    };
    // Loops are scheduled with the loops option and one-shots with interrupts, so the option
    // separates them in the shared log. The position in seen moves past everything read, loops
    // included; the log must therefore only grow between calls.
    std::vector<Shot> takeShots()
    {
        std::vector<Shot> shots;
        for (std::size_t i = seen; i < engine->scheduled.size(); ++i) {
            const auto& s = engine->scheduled[i];
            if (s.option == ScheduleOption::interrupts) shots.push_back({nameOf(s.buffer), s.volume, s.pan});
        }
        seen = engine->scheduled.size();
        return shots;
    }
    // Consumes the shots just as takeShots does, so a second call straight after returns nothing.
    std::vector<std::string> takeShotNames()
    {
        std::vector<std::string> names;
        for (const Shot& s : takeShots())
            names.push_back(s.name);
        return names;
    }

    // The player's voice drives loops 0 to 2, here called drive, weapon and jet; the opponent
    // stands still unless a test passes another voice.
    void fight(const MachineVoice& player, double dt = frame, const MachineVoice& opponent = still())
    {
        sound.update(HUDMatchPhase::fight, 0, player, opponent, dt);
    }

    // Must stay declared before the sound, whose constructor takes this folder's path; members are
    // initialised in declaration order.
    audiotest::TempFolder folder;
    std::shared_ptr<FakeAudioEngine> engine;
    ArenaSound sound;
    // The clock that the sound reads. Tests add to it to pass the restart wait without sleeping.
    double uptime = 100;
    std::vector<std::string> logged;
    std::size_t seen = 0;
};

} // namespace

TEST_F(ArenaSoundTest, PhasesTickTheCountdownAndSignalTheFightAndTheResult)
{
    // Four updates give three ticks, because the repeated 3 is the same second and is not ticked
    // again.
    for (int seconds : {3, 3, 2, 1})
        sound.update(HUDMatchPhase::countdown, seconds, still(), still(), frame);
    const auto ticks = takeShots();
    ASSERT_EQ(ticks.size(), 3u);
    for (const Shot& s : ticks) {
        EXPECT_EQ(s.name, "linkage");
        EXPECT_FLOAT_EQ(s.level, 0.27f);
        EXPECT_EQ(s.pan, 0);
    }
    // Only the change from countdown to fight signals; the second fight frame adds nothing.
    fight(still());
    fight(still());
    auto shots = takeShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].name, "signal");
    EXPECT_FLOAT_EQ(shots[0].level, 0.36f);
    sound.update(HUDMatchPhase::result, 0, still(), still(), frame);
    sound.update(HUDMatchPhase::result, 0, still(), still(), frame);
    shots = takeShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].name, "signal");
    EXPECT_FLOAT_EQ(shots[0].level, 0.34f);

    // The next match after silence ticks its first second again, even the same second as before.
    sound.silence();
    EXPECT_FALSE(engine->running);
    sound.update(HUDMatchPhase::countdown, 0, still(), still(), frame);
    sound.update(HUDMatchPhase::countdown, 1, still(), still(), frame);
    EXPECT_EQ(takeShotNames(), (std::vector<std::string>{"linkage"}));
    EXPECT_TRUE(engine->running);
    EXPECT_EQ(engine->players.size(), 14u) << "restarting does not rebuild the graph";
}

// The signal belongs to the step from countdown to fight, so a fight that is the first phase seen
// stays quiet.
TEST_F(ArenaSoundTest, AFightWithoutACountdownStartsWithoutASignal)
{
    fight(still());
    EXPECT_TRUE(takeShots().empty());
}

TEST_F(ArenaSoundTest, DriveLoopAttacksToItsTargetReleasesAndStops)
{
    // Full throttle at rest: target 0.23 · 0.75; starts at its rate without a glide.
    MachineVoice pushing = still(BotKind::kilnjaw);
    pushing.throttle = 1;
    fight(pushing);
    ASSERT_EQ(source(0).plays, 1);
    EXPECT_EQ(nameOf(engine->scheduled.at(0).buffer), "drive");
    EXPECT_EQ(engine->scheduled.at(0).option, ScheduleOption::loops);
    // 0.9 is kilnjaw's drive factor, and at speed 0 full throttle adds 0.1 to the base of 0.49, so
    // the loop starts at 0.531.
    EXPECT_FLOAT_EQ(rate(0), float(0.9 * (0.49 + 0.1)));
    // One frame closes 1 − e^(−23/60), about 0.318, of the gap to the target, so the first level
    // is about 0.055.
    const double attack = 1 - std::exp(-frame * 23);
    EXPECT_NEAR(level(0), 0.1725 * attack, 1e-6);
    // Five seconds at this rate leave a remainder far below the tolerance, so the level has
    // settled on its target.
    for (int i = 0; i < 300; ++i)
        fight(pushing);
    EXPECT_NEAR(level(0), 0.1725, 1e-5);

    // Let go: releases at the slower rate and stops once below 0.001.
    fight(still());
    EXPECT_NEAR(level(0), 0.1725 * std::exp(-frame * 13), 1e-5);
    // Starts at 1 because the first release frame has already run above. The limit of 1000 turns a
    // loop that never stops into a failed check instead of a hang.
    int frames = 1;
    while (source(0).playing && frames < 1000) {
        EXPECT_GT(level(0), 0) << "stopped loops sit at 0";
        fight(still());
        ++frames;
    }
    EXPECT_FALSE(source(0).playing);
    EXPECT_EQ(level(0), 0);
    // 0.1725 · e^(−13 t) falls below 0.001 after about 0.4 s.
    EXPECT_NEAR(frames * frame, std::log(0.1725 / 0.001) / 13, 2 * frame);
    fight(still());
    EXPECT_EQ(source(0).plays, 1) << "a still machine does not restart its drive";
}

TEST_F(ArenaSoundTest, SmoothingStepIsCappedAndBadFrameTimesChangeNothing)
{
    MachineVoice moving = still(BotKind::keel);
    moving.speed = 1;
    moving.spin = 0.5;
    // The first update sets the rate directly, 1.1 · (0.49 + 0.72) = 1.331, while the level has
    // only begun its attack. Both are therefore read back as starting points.
    fight(moving, frame);
    MachineVoice faster = moving;
    faster.speed = 1.45;
    faster.spin = 1;
    const float rateBefore = rate(0), levelBefore = level(1);
    fight(faster, 0.5);
    // The half-second frame counts as 0.15 s, so k is e^(−3.45), about 0.032, and some 97 % of
    // each gap is closed. Without the cap the remainder would be practically zero.
    const double k = std::exp(-0.15 * 23);
    // The drive rate grows with speed: 1.1 · (0.49 + 1.044) is about 1.687.
    const double wanted = 1.1 * (0.49 + 0.72 * 1.45);
    EXPECT_NEAR(rate(0), rateBefore + (wanted - rateBefore) * (1 - k), 1e-5);
    EXPECT_NEAR(level(1), levelBefore + (0.3 - levelBefore) * (1 - k), 1e-5);

    for (double dt : {-0.1, std::nan(""), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(dt);
        const std::array<float, 3> rates{rate(0), rate(1), rate(2)}, levels{level(0), level(1), level(2)};
        // A still machine would release its loops in any valid frame, so unchanged rates and
        // levels show that the bad time step was ignored and not replaced by some default.
        fight(still(BotKind::keel), dt);
        EXPECT_EQ((std::array<float, 3>{rate(0), rate(1), rate(2)}), rates);
        EXPECT_EQ((std::array<float, 3>{level(0), level(1), level(2)}), levels);
        EXPECT_TRUE(std::isfinite(level(0)));
    }
}

TEST(ArenaSoundMachines, EachKindHasItsWeaponLoopRatesAndImpactFamily)
{
    struct Case {
        BotKind kind;
        const char* loop;
        double driveFactor;
        double weaponFactor; // 0: the gear loop at its fixed rate
        const char* family;
    };
    const Case cases[] = {
        {BotKind::kilnjaw, "flywheel", 0.9, 1.12, "bite"},
        {BotKind::slagbar, "flywheel", 1.0, 0.79, "bite"},
        {BotKind::keel, "disk", 1.1, 1.28, "scrape"},
        {BotKind::dropforge, "gear", 0.9, 0, "hammer"},
        {BotKind::wedge, "gear", 1.1, 0, "thud"},
        {BotKind::brasscap, "disk", 1.1, 1.28, "scrape"},
        {BotKind::triarch, "flywheel", 1.0, 0.79, "bite"},
        {BotKind::redshift, "flywheel", 1.0, 0.79, "bite"},
        {BotKind::splitjaw, "flywheel", 0.9, 1.12, "bite"},
        {BotKind::rivet, "flywheel", 1.1, 1.12, "bite"},
        {BotKind::jackknife, "gear", 1.0, 0, "thud"},
        {BotKind::mandible, "gear", 0.9, 0, "hammer"},
        {BotKind::sawbridge, "gear", 1.0, 0, "scrape"},
        {BotKind::compass, "disk", 1.0, 1.28, "scrape"},
        {BotKind::razorwake, "disk", 1.1, 1.28, "scrape"},
    };
    audiotest::TempFolder folder;
    writeSamples(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.rawValue()));
        // A fresh sound for each kind: a loop takes its rate without a glide only when it starts,
        // and the impact variants must begin at 0 for the check at the end.
        auto engine = std::make_shared<FakeAudioEngine>();
        ArenaSound sound(engine, folder.path());
        // Full spin sounds the flywheel and disk loops and the stroke sounds the gear loop, so one
        // voice covers every kind of weapon.
        MachineVoice voice{.kind = c.kind, .throttle = 1, .spin = 1, .stroke = true};
        sound.update(HUDMatchPhase::fight, 0, voice, still(), frame);
        EXPECT_FLOAT_EQ(engine->rates[0]->rate(), float(c.driveFactor * 0.59));
        // The log also holds the drive loop and any one-shots, so the weapon loop is looked up by
        // its player, the second one.
        const auto weapon = std::find_if(engine->scheduled.begin(), engine->scheduled.end(),
                                         [&](const auto& s) { return s.player == engine->players[1].get(); });
        ASSERT_NE(weapon, engine->scheduled.end());
        EXPECT_EQ(nameOf(weapon->buffer), c.loop);
        // At full spin the rate is the factor times 1.14, for kilnjaw 1.12 · 1.14 = 1.2768. The
        // gear loop ignores spin and stays at 0.78.
        EXPECT_FLOAT_EQ(engine->rates[1]->rate(), c.weaponFactor ? float(c.weaponFactor * 1.14) : 0.78f);
        const float target = c.weaponFactor ? 0.3f : 0.216f;
        EXPECT_NEAR(engine->mixers[1]->outputVolume(), target * (1 - std::exp(-frame * 23)), 1e-6);

        sound.impact(hit(AcceptedDamageEvent::Source::primary(c.kind)), 0, 1, false, false);
        EXPECT_EQ(nameOf(engine->scheduled.back().buffer), std::string(c.family) + "0");
    }
}

TEST_F(ArenaSoundTest, GearLoopSoundsOnlyDuringAStrokeAndEachStrokeStartsWithALinkage)
{
    MachineVoice striking = still(BotKind::dropforge);
    striking.pan = -0.5f;
    striking.stroke = true;
    // A frame without a stroke comes first, so that the next one is a real beginning.
    fight(still(BotKind::dropforge));
    EXPECT_FALSE(source(1).playing);
    fight(striking);
    // The stroke is still held in this second frame, and the single linkage below shows that only
    // its beginning is sounded.
    fight(striking);
    EXPECT_TRUE(source(1).playing);
    auto shots = takeShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].name, "linkage");
    EXPECT_FLOAT_EQ(shots[0].level, 0.31f);
    EXPECT_FLOAT_EQ(shots[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(engine->mixers[1]->pan(), -0.5f);
    // One frame without the stroke is enough for the next one to count as new.
    fight(still(BotKind::dropforge));
    fight(striking);
    EXPECT_EQ(takeShotNames(), (std::vector<std::string>{"linkage"}));
}

TEST_F(ArenaSoundTest, JetLoopFollowsTheFlameAndEveryLoopStopsWhenTheFightEnds)
{
    MachineVoice burning = still(BotKind::splitjaw);
    burning.jet = true;
    burning.throttle = 1;
    fight(burning);
    EXPECT_TRUE(source(2).playing);
    // The jet is the last loop scheduled in the frame, after the drive that the throttle started.
    EXPECT_EQ(nameOf(engine->scheduled.back().buffer), "jet");
    EXPECT_FLOAT_EQ(rate(2), 0.94f);
    // The voice still burns and pushes, so it is the phase that stops the loops. They drop to 0
    // within this one update, without the gradual release used during a fight.
    sound.update(HUDMatchPhase::result, 0, burning, still(), frame);
    for (std::size_t loop = 0; loop < 6; ++loop) {
        EXPECT_FALSE(source(loop).playing) << loop;
        EXPECT_EQ(level(loop), 0) << loop;
    }
}

TEST_F(ArenaSoundTest, ImpactsAreThrottledPerSideAndFamilyAndShareTheirVariants)
{
    // No update comes before the first impact, so the engine has to be started here; impacts are
    // dropped while it is not running.
    sound.prepare();
    using Source = AcceptedDamageEvent::Source;
    const auto bite = hit(Source::primary(BotKind::kilnjaw));
    sound.impact(bite, 0, 10.00, true, false);
    sound.impact(bite, 0, 10.05, true, false);  // throttled
    sound.impact(bite, 0, 10.06, false, false); // the other side is not
    // Heard because 0.08 s have passed since the hit at 10.00. The dropped hit at 10.05 does not
    // restart the wait, or this one would be only 0.03 s behind it.
    sound.impact(bite, 0, 10.08, true, false);
    // Both sides draw from one variant counter, which wraps after three, so the fourth audible
    // bite is bite0 again.
    sound.impact(bite, 0, 10.20, false, false);
    EXPECT_EQ(takeShotNames(), (std::vector<std::string>{"bite0", "bite1", "bite2", "bite0"}));

    // A new countdown forgets the throttle.
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    // Discards the countdown's own linkage tick.
    takeShots();
    // Only 0.01 s after the last hit on this side, so it would be throttled had the countdown not
    // cleared the times. The variant counter is kept: bite1 follows bite0.
    sound.impact(bite, 0, 10.21, false, false);
    EXPECT_EQ(takeShotNames(), (std::vector<std::string>{"bite1"}));

    struct Case {
        const char* name;
        AcceptedDamageEvent event;
        bool rubber;
        const char* family; // nullptr: silent
    };
    // A wheel hit turns keel's usual scrape into a thud, but a flame stays silent even on a wheel.
    const Case cases[] = {
        {"flame", hit(Source::flame(BotKind::splitjaw)), false, nullptr},
        {"flame on a wheel", hit(Source::flame(BotKind::splitjaw)), true, nullptr},
        {"primary on a wheel", hit(Source::primary(BotKind::keel)), true, "thud"},
        {"wall saw", hit(Source::wallSaw()), false, "scrape"},
        {"floor saw", hit(Source::floorSaw()), false, "scrape"},
        {"corner hammer", hit(Source::hammer()), false, "hammer"},
        {"rail", hit(Source::rail()), false, "thud"},
    };
    double time = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Advancing a full second per case keeps the throttle from swallowing a family that comes
        // up twice in a row, such as the two saws.
        sound.impact(c.event, 0.4f, time += 1, true, c.rubber);
        const auto shots = takeShots();
        if (!c.family) {
            EXPECT_TRUE(shots.empty());
            continue;
        }
        ASSERT_EQ(shots.size(), 1u);
        // Drops the variant digit, which depends on how many impacts of that family came earlier.
        EXPECT_EQ(shots[0].name.substr(0, shots[0].name.size() - 1), c.family);
        EXPECT_FLOAT_EQ(shots[0].pan, 0.4f);
    }
}

TEST_F(ArenaSoundTest, ImpactLevelRisesWithSeverity)
{
    sound.prepare();
    // Levels run from 0.24 to 0.68: severity 6.5 lies halfway, 0.24 + 0.22 = 0.46, and the ceiling
    // is reached by 26 at the latest. Negative and non-finite severities get the floor, so
    // infinity does not become the loudest hit.
    const std::pair<double, float> cases[] = {
        {0, 0.24f},
        {-4, 0.24f},
        {6.5, 0.46f},
        {26, 0.68f},
        {90, 0.68f},
        {std::nan(""), 0.24f},
        {std::numeric_limits<double>::infinity(), 0.24f},
    };
    double time = 0;
    for (const auto& [severity, level] : cases) {
        SCOPED_TRACE(severity);
        sound.impact(hit(AcceptedDamageEvent::Source::hammer(), severity), 0, time += 1, true, false);
        const auto shots = takeShots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].level, level, 1e-6);
    }
}

TEST_F(ArenaSoundTest, TheNinthOneShotCutsOffTheFirst)
{
    sound.prepare();
    // Spaced one second apart so that none is throttled. Eight players take turns, and the ninth
    // shot returns to the first, which is still playing and is interrupted.
    for (int i = 0; i < 9; ++i)
        sound.impact(hit(AcceptedDamageEvent::Source::rail()), 0, 1.0 + i, true, false);
    ASSERT_EQ(engine->scheduled.size(), 9u);
    EXPECT_EQ(engine->scheduled[8].player, &shot(0));
    EXPECT_EQ(engine->scheduled[8].option, ScheduleOption::interrupts);
    EXPECT_EQ(shot(0).plays, 1) << "a playing player is not started again";
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ(engine->scheduled[i].player, &shot(i));
}

TEST_F(ArenaSoundTest, NothingHappensWhileTheDeviceIsUnavailableAndStartIsRetriedAfterThreeSeconds)
{
    engine->deviceWorks = false;
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Clanktide audio unavailable: No audio output device is available.");
    EXPECT_EQ(engine->players.size(), 14u) << "the samples loaded and the graph stands";

    // At 2.9 s after the failed start neither the update nor the impact tries the device again, so
    // the start count and the log stay at one.
    uptime += 2.9;
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    sound.impact(hit(AcceptedDamageEvent::Source::hammer()), 0, 1, true, false);
    EXPECT_EQ(engine->starts, 1);
    EXPECT_EQ(logged.size(), 1u);

    // Now 3.1 s have passed, so a second start is made, and its failure is logged as well.
    uptime += 0.2;
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    EXPECT_EQ(engine->starts, 2);
    EXPECT_EQ(logged.size(), 2u);

    engine->deviceWorks = true;
    uptime += 3;
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    EXPECT_TRUE(engine->running);
    // Nothing was tracked while silent: this is the first countdown second heard.
    EXPECT_EQ(takeShotNames(), (std::vector<std::string>{"linkage"}));
}

TEST_F(ArenaSoundTest, LoadBuildsTheGraphOnceInTheDriveFormat)
{
    // Another format is brought to the drive's.
    PcmBuffer stereo{{44100, 2}, {std::vector<float>(441, 0.5f), std::vector<float>(441, -0.5f)}};
    audiotest::writeWave(folder / "linkage.wav", stereo);
    sound.load();
    // The second call must find the graph standing; building again would double the counts below.
    sound.load();
    EXPECT_EQ(engine->players.size(), 14u);
    EXPECT_EQ(engine->rates.size(), 6u);
    EXPECT_EQ(engine->mixers.size(), 6u);
    EXPECT_FLOAT_EQ(engine->main.outputVolume(), 0.83f);
    ASSERT_EQ(engine->formats.size(), 14u);
    for (const AudioFormat& f : engine->formats)
        EXPECT_EQ(f, (AudioFormat{48000, 1}));
    EXPECT_FALSE(engine->running) << "loading needs no device";

    sound.prepare();
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    const auto& tick = engine->scheduled.back().buffer;
    EXPECT_EQ(tick->format, (AudioFormat{48000, 1}));
    // 441 frames at 44100 Hz last 0.01 s, which is 480 frames at 48000 Hz.
    EXPECT_EQ(tick->frameLength(), 480u);
}

TEST(ArenaSoundLoading, FindsItsFolderAndLoadsAllSamplesOrNone)
{
    audiotest::TempFolder root;
    writeSamples(root / "library/Audio");
    std::filesystem::create_directories(root / "application/Audio");
    std::filesystem::create_directories(root / "without-drive");
    // Holds a sample but no drive.wav, which is the file that decides whether a folder is used at
    // all.
    audiotest::writeWave(root / "without-drive/gear.wav",
                         PcmBuffer{{48000, 1}, {std::vector<float>(9, 0.1f)}});
    // Nine samples leave bite2.wav as the first one missing, and the error must name it.
    writeSamples(root / "short", 9);
    writeSamples(root / "empty");
    audiotest::writeText(root / "empty/hammer1.wav", "");
    writeSamples(root / "gigahertz");
    audiotest::writeWaveClaiming(root / "gigahertz/drive.wav", 1'073'749'824, 16);

    struct Case {
        const char* name;
        std::optional<std::filesystem::path> directory;
        std::vector<std::filesystem::path> folders; // resource folders, the library's last
        std::optional<AudioErrorCode> error;
        const char* named; // in the error
    };
    const std::vector<std::filesystem::path> both{root / "application", root / "library"};
    // A directory without drive.wav is passed over for the resource folders, in order. When none
    // of them has it, the error points into the last folder. A chosen folder with a missing or
    // broken sample fails the whole load.
    const Case cases[] = {
        {"application folder without drive.wav", std::nullopt, both, std::nullopt, ""},
        {"directory without drive.wav", root / "without-drive", both, std::nullopt, ""},
        {"missing directory", root / "nowhere", both, std::nullopt, ""},
        {"no Audio folder anywhere",
         root / "nowhere",
         {root / "no-library"},
         AudioErrorCode::noSuchFile,
         "no-library"},
        {"library without drive.wav",
         std::nullopt,
         {root / "application"},
         AudioErrorCode::noSuchFile,
         "drive.wav"},
        {"a later sample missing", root / "short", {}, AudioErrorCode::noSuchFile, "bite2.wav"},
        {"an empty sample", root / "empty", {}, AudioErrorCode::corruptFile, "hammer1.wav"},
        {"a drive sample claiming 1 GHz", root / "gigahertz", {}, AudioErrorCode::corruptFile, "drive.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = std::make_shared<FakeAudioEngine>();
        ArenaSound sound(engine, c.directory);
        sound.setResourceFolders(c.folders);
        if (!c.error) {
            EXPECT_NO_THROW(sound.load());
            EXPECT_EQ(engine->players.size(), 14u);
            continue;
        }
        try {
            sound.load();
            ADD_FAILURE() << "loaded";
        } catch (const AudioError& error) {
            EXPECT_EQ(error.code(), *c.error);
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
        // A failure on a late sample must leave the engine untouched, so the graph may be built
        // only after every file has been read.
        EXPECT_TRUE(engine->players.empty()) << "no partial graph";
        EXPECT_TRUE(engine->scheduled.empty());
    }
}

TEST(ArenaSoundLoading, BuildsItsGraphOnTheRealEngineWithoutADevice)
{
    audiotest::waveBackEndOutput(); // the one configuration of this process
    audiotest::TempFolder folder;
    writeSamples(folder.path());
    // The device name matches nothing, so loading works but starting fails; prepare reports that
    // through the log and does not throw.
    auto engine = std::make_shared<OpenALEngine>("no such device");
    ArenaSound sound(engine, folder.path());
    std::vector<std::string> logged;
    sound.setLog([&](std::string_view line) { logged.emplace_back(line); });
    EXPECT_NO_THROW(sound.load());
    sound.prepare();
    EXPECT_FALSE(engine->isRunning());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Clanktide audio unavailable: ", 0), 0u) << logged[0];
}

TEST(ArenaSoundOutput, AnImpactIsHeardForItsLengthOnItsSide)
{
    const auto& output = audiotest::waveBackEndOutput();
    const auto samples = std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources/Audio";
    const double length = readWaveFile(samples / "bite0.wav").duration();
    for (const float pan : {-0.8f, 0.8f}) {
        SCOPED_TRACE(pan);
        auto engine = std::make_shared<OpenALEngine>();
        ArenaSound sound(engine, samples);
        sound.prepare();
        ASSERT_TRUE(engine->isRunning());
        sound.impact(hit(AcceptedDamageEvent::Source::primary(BotKind::kilnjaw), 26), pan, 1, true, false);
        // The engine plays in real time, so the test waits out the whole sample plus a margin
        // before it stops; stopping sooner would cut the sound and shorten the measured length.
        std::this_thread::sleep_for(std::chrono::duration<double>(length + 0.25));
        engine->stop();
        const audiotest::Heard heard = audiotest::listen(readWaveFile(output), 1e-4f);
        EXPECT_GT(heard.seconds, 0.8 * length);
        EXPECT_LE(heard.seconds, length + 0.005);
        EXPECT_GT(heard.peak, 0.1f);
        EXPECT_LE(heard.peak, 1.0f);
        // A negative pan must favour the left channel and a positive one the right, by more than
        // twenty to one.
        const double toward = pan < 0 ? heard.left : heard.right, away = pan < 0 ? heard.right : heard.left;
        EXPECT_GT(toward, 20 * away);
    }
}

TEST(ArenaSoundLoading, FindsTheBuildsOwnSamplesThroughTheResourceLookup)
{
    auto engine = std::make_shared<FakeAudioEngine>();
    // With neither a directory nor resource folders set, the default lookup has to find the
    // samples.
    ArenaSound sound(engine, std::nullopt);
    ASSERT_NO_THROW(sound.load());
    sound.prepare();
    sound.update(HUDMatchPhase::countdown, 3, still(), still(), frame);
    ASSERT_EQ(engine->scheduled.size(), 1u);
    const auto linkage =
        readWaveFile(std::filesystem::path(CLANKTIDE_SOURCE_ROOT) / "Resources/Audio/linkage.wav");
    EXPECT_EQ(engine->scheduled[0].buffer->channels, linkage.channels);
}
