/*
 * Times one frame of ArenaSound during a fight on a fake audio engine, so no device or mixing
 * enters the measurement. The sample files are written and the sound is prepared before the timed
 * loop, which then only updates two voices and now and then adds an impact.
 */
#include "ClanktideCore/Arena/ArenaSound.hpp"

#include "ClanktideCore/Arena/FakeAudioEngine.hpp"
#include "Platform/Audio/WaveFixtures.hpp"

#include <benchmark/benchmark.h>

using namespace clanktide;

// One displayed frame of a fight: both machines' loops followed, a stroke and an impact now and then.
static void ArenaSoundFightFrame(benchmark::State& state)
{
    audiotest::TempFolder folder;
    for (auto name : ArenaSound::sampleNames)
        audiotest::writeWave(folder / (std::string(name) + ".wav"), audiotest::tone(0.01));
    auto engine = std::make_shared<audiotest::FakeAudioEngine>();
    ArenaSound sound(engine, folder.path());
    sound.prepare();
    MachineVoice player{.kind = BotKind::dropforge, .pan = -0.3f, .throttle = 1, .speed = 0.8f};
    MachineVoice opponent{.kind = BotKind::kilnjaw, .pan = 0.4f, .turn = 0.5f, .spin = 0.9f};
    AcceptedDamageEvent hit;
    hit.source = AcceptedDamageEvent::Source::primary(BotKind::kilnjaw);
    double time = 0;
    int frame = 0;
    for (auto _ : state) {
        // Held for ten frames of every forty, so a new stroke begins every third of a second at
        // 120 Hz.
        player.stroke = frame % 40 < 10;
        sound.update(HUDMatchPhase::fight, 0, player, opponent, 1.0 / 120);
        if (frame % 30 == 0) sound.impact(hit, 0.1f, time, true, false);
        time += 1.0 / 120;
        if (++frame % 4096 == 0) engine->scheduled.clear(); // the fake's log, not the sound's
    }
}
BENCHMARK(ArenaSoundFightFrame);
