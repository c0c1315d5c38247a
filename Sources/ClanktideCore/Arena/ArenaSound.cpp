/*
 * Turns each frame's match phase and machine voices into looping and one-shot sounds. update
 * starts the engine on demand through prepare, which also loads the samples and builds the graph.
 * During the fight it passes both voices to machine, where follow glides three loops per machine
 * towards a target level and rate. Ticks, signals, strokes and impacts go through play, which
 * draws on a shared ring of players. The remembered phase, countdown second and stroke flags turn
 * steady input into single sounds at a change, and silence clears them.
 */
#include "ClanktideCore/Arena/ArenaSound.hpp"

#include "ClanktideCore/Log/SystemLog.hpp"
#include "ClanktideCore/Model/Catalog/BotBlueprint.hpp"
#include "Platform/Audio/AudioError.hpp"
#include "Platform/Audio/OpenALEngine.hpp"
#include "Platform/Audio/WaveFile.hpp"
#include "Platform/Storage/Resources.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace clanktide {

using namespace platform::audio;

namespace {

constexpr float mainVolume = 0.83f;
constexpr double retryDelay = 3;
constexpr double impactThrottle = 0.075;
constexpr double stoppedVolume = 0.001;

enum class Family : std::uint8_t { bite, hammer, scrape, thud };

enum class WeaponLoop : std::uint8_t { gear, disk, flywheel };

struct MachineSound {
    double driveFactor;
    double weaponFactor; // spinning weapons only
    Family family;       // of its weapon's hits
    WeaponLoop loop = WeaponLoop::gear;
};

// Stroke mechanisms grind their gearbox whatever else the machine is.
WeaponLoop weaponLoop(BotKind kind)
{
    if (const BotBlueprint* blueprint = kind.blueprint()) {
        const BotMechanism mechanism = blueprint->mechanism();
        if (mechanism == BotMechanism::liftingPlate || mechanism == BotMechanism::closingJaws ||
            mechanism == BotMechanism::sweepingSaws)
            return WeaponLoop::gear;
    }
    switch (kind) {
    case BotKind::kilnjaw:
    case BotKind::slagbar:
    case BotKind::triarch:
    case BotKind::redshift:
    case BotKind::splitjaw:
    case BotKind::rivet:
        return WeaponLoop::flywheel;
    case BotKind::keel:
    case BotKind::brasscap:
    case BotKind::sawbridge:
    case BotKind::compass:
    case BotKind::razorwake:
        return WeaponLoop::disk;
    default:
        return WeaponLoop::gear;
    }
}

const MachineSound& machineSound(BotKind kind)
{
    using enum Family;
    // Rows are looked up by BotKind's index, so their order must follow it; a row left out at the
    // end would silently get zero factors and the bite family.
    static const std::array<MachineSound, BotKind::count> table = [] {
        std::array<MachineSound, BotKind::count> sounds{{
            {0.9, 1.12, bite},   // kilnjaw
            {1.0, 0.79, bite},   // slagbar
            {1.1, 1.28, scrape}, // keel
            {0.9, 0, hammer},    // dropforge
            {1.1, 0, thud},      // wedge
            {1.1, 1.28, scrape}, // brasscap
            {1.0, 0.79, bite},   // triarch
            {1.0, 0.79, bite},   // redshift
            {0.9, 1.12, bite},   // splitjaw
            {1.1, 1.12, bite},   // rivet
            {1.0, 0, thud},      // jackknife
            {0.9, 0, hammer},    // mandible
            {1.0, 0, scrape},    // sawbridge
            {1.0, 1.28, scrape}, // compass
            {1.1, 1.28, scrape}, // razorwake
        }};
        for (BotKind k : BotKind::allCases())
            sounds[k.index()].loop = weaponLoop(k);
        return sounds;
    }();
    return table[kind.index()];
}

double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

ArenaSound::ArenaSound() : ArenaSound(std::make_shared<OpenALEngine>(), std::nullopt) {}

ArenaSound::ArenaSound(std::shared_ptr<AudioEngine> engine,
                       std::optional<std::filesystem::path> sampleDirectory)
    : engine_(std::move(engine)), sampleDirectory_(std::move(sampleDirectory)), uptime_(&seconds),
      log_(&writeSystemLog)
{
}

// The sample directory when it holds "drive.wav", else the first resource folder whose "Audio" does;
// failing that the last "Audio" folder there is (the game library's), to report what it lacks.
std::filesystem::path ArenaSound::sampleFolder() const
{
    std::error_code ec;
    auto holdsDrive = [&](const std::filesystem::path& folder) {
        return std::filesystem::is_regular_file(folder / "drive.wav", ec);
    };
    if (sampleDirectory_ && holdsDrive(*sampleDirectory_)) return *sampleDirectory_;
    const auto folders = folders_ ? *folders_ : platform::storage::resourceFolders();
    std::optional<std::filesystem::path> fallback;
    for (const auto& folder : folders) {
        const auto audio = folder / "Audio";
        if (holdsDrive(audio)) return audio;
        if (std::filesystem::is_directory(audio, ec)) fallback = audio;
    }
    if (fallback) return *fallback;
    throw AudioError::noSuchFile(folders.empty() ? std::filesystem::path("Audio") : folders.back() / "Audio");
}

void ArenaSound::load()
{
    // The loops mark the graph as built. They are added only after all samples are read, so a
    // failed read leaves this empty and the next call starts over.
    if (!loops_.empty()) return;
    const std::filesystem::path folder = sampleFolder();
    // The drive sample has to come first, since each later one is compared with its format.
    for (std::size_t i = 0; i < sampleNames.size(); ++i) {
        PcmBuffer buffer = readWaveFile(folder / (std::string(sampleNames[i]) + ".wav"));
        // The drive sample's format is the graph's; the others are brought to it.
        if (i != drive && buffer.format != buffers_[drive]->format)
            buffer = convert(buffer, buffers_[drive]->format);
        buffers_[i] = std::make_shared<const PcmBuffer>(std::move(buffer));
    }
    const AudioFormat format = buffers_[drive]->format;
    // Three tracks for the player, then three for the opponent, each in the order drive, weapon,
    // jet; machine finds them as 3 * slot plus 0, 1 or 2.
    for (int i = 0; i < 6; ++i) {
        MotorTrack track{&engine_->attachPlayer(), &engine_->attachRateStage(), &engine_->attachMixer()};
        engine_->connect(*track.source, *track.speed, *track.output, format);
        // Silent until it first starts, so the first start attacks like every later one.
        track.output->setOutputVolume(0);
        loops_.push_back(track);
    }
    for (std::size_t i = 0; i < oneShotPlayers; ++i) {
        AudioPlayer& player = engine_->attachPlayer();
        engine_->connect(player, format);
        shots_.push_back(&player);
    }
    engine_->mainMixer().setOutputVolume(mainVolume);
}

void ArenaSound::prepare()
{
    // After a failure at uptime 10, calls return at once until 13, so update can ask every frame
    // without reading files or logging each time.
    if (engine_->isRunning() || uptime_() < retryAfter_) return;
    try {
        load();
        engine_->prepare();
        engine_->start();
    } catch (const std::exception& error) {
        retryAfter_ = uptime_() + retryDelay;
        log_(std::string("Clanktide audio unavailable: ") + error.what());
    }
}

void ArenaSound::stopLoops()
{
    for (MotorTrack& track : loops_) {
        track.output->setOutputVolume(0);
        if (track.sample != none) track.source->stop();
        track.sample = none;
    }
}

void ArenaSound::silence()
{
    stopLoops();
    for (AudioPlayer* shot : shots_)
        shot->stop();
    if (engine_->isRunning()) engine_->pause();
    stroke_ = {false, false};
    // Without a previous phase, the next update cannot take its first frame for a change from
    // fight or countdown.
    previousPhase_.reset();
    countdown_ = 0;
    lastContact_ = {};
}

void ArenaSound::update(HUDMatchPhase phase, int seconds, const MachineVoice& player,
                        const MachineVoice& opponent, double dt)
{
    if (!engine_->isRunning()) {
        prepare();
        // Leaving here keeps the previous phase as it was, so a phase change met while the engine
        // was down is still heard once it runs.
        if (!engine_->isRunning()) return;
    }
    switch (phase) {
    case HUDMatchPhase::fight:
        if (previousPhase_ == HUDMatchPhase::countdown) play(signal, 0.36f, 0);
        machine(player, 0, dt);
        machine(opponent, 1, dt);
        break;
    case HUDMatchPhase::countdown:
        if (previousPhase_ != HUDMatchPhase::countdown) {
            // If the match clock starts again, old contact times would lie in the future and mute
            // impacts, since time minus last would be negative.
            lastContact_ = {};
            stroke_ = {false, false};
        }
        if (previousPhase_ == HUDMatchPhase::fight) stopLoops();
        if (seconds != countdown_) play(linkage, 0.27f, 0);
        break;
    case HUDMatchPhase::result:
        if (previousPhase_ == HUDMatchPhase::fight) stopLoops();
        if (previousPhase_ != HUDMatchPhase::result) play(signal, 0.34f, 0);
        break;
    }
    previousPhase_ = phase;
    countdown_ = seconds;
}

// Picks a family from the damage source, drops hits that follow the last too closely, then plays
// the family's next variant at a level set by severity. Flame makes no sound here, and rubber
// turns the other sources into a thud.
void ArenaSound::impact(const AcceptedDamageEvent& event, float pan, double time, bool playerHit, bool rubber)
{
    if (!engine_->isRunning()) return;
    Family family = Family::thud;
    using Kind = AcceptedDamageEvent::Source::Kind;
    switch (event.source.kind) {
    case Kind::primary:
        family = machineSound(event.source.attacker).family;
        break;
    case Kind::flame:
        return;
    case Kind::hammer:
        family = Family::hammer;
        break;
    case Kind::rail:
        family = Family::thud;
        break;
    case Kind::wallSaw:
    case Kind::floorSaw:
        family = Family::scrape;
        break;
    }
    if (rubber) family = Family::thud;

    const auto f = std::size_t(family);
    std::optional<double>& last = lastContact_[playerHit ? 0 : 1][f];
    // With hits at 1.00, 1.05 and 1.08 the second is dropped and the third plays, because a
    // dropped hit does not renew the time.
    if (last && time - *last <= impactThrottle) return;
    last = time;

    static constexpr std::array<Sample, families> first{bite0, hammer0, scrape0, thud0};
    // The counts must match the gaps between first samples in the Sample enum, or a variant would
    // run into the next family; bite cycles through samples 7, 8 and 9.
    static constexpr std::array<int, families> variants{3, 3, 2, 2};
    const int v = variation_[f];
    variation_[f] = (v + 1) % variants[f];

    double ratio = event.rawSeverity / 26;
    // clamp would let NaN through to the volume. A severity of 6.5 gives ratio 0.25, root 0.5 and
    // level 0.46; from 26 up the level stays at 0.68.
    if (!std::isfinite(ratio)) ratio = 0;
    const double level = 0.24 + 0.44 * std::sqrt(std::clamp(ratio, 0.0, 1.0));
    play(Sample(first[f] + v), float(level), pan);
}

// Takes the players in turn, busy or not, so a ninth sound cuts off the first of eight if that is
// still playing. Until the graph is built it does nothing.
void ArenaSound::play(Sample sample, float level, float pan)
{
    const auto& buffer = buffers_[sample];
    if (!buffer || shots_.empty()) return;
    AudioPlayer& player = *shots_[cursor_];
    cursor_ = (cursor_ + 1) % shots_.size();
    player.setVolume(level);
    player.setPan(pan);
    player.scheduleBuffer(buffer, ScheduleOption::interrupts);
    if (!player.isPlaying()) player.play();
}

// Moves a loop's rate and level part of the way to their targets, starting, swapping or stopping
// its sample as needed. mayStart guards only the start, so a loop already playing can still fade
// out when it is false.
void ArenaSound::follow(MotorTrack& track, Sample wanted, double target, double rate, bool mayStart,
                        float pan, double dt)
{
    const double c = track.output->outputVolume() < target ? 23 : 13; // attack faster than release
    // The share of the distance left after this frame: at 1/60 s a rise leaves 68 % and covers 32
    // %. A dt of 0 gives 1 and moves nothing; the 0.15 cap limits the jump after a stall.
    const double k = std::exp(-std::min(dt, 0.15) * c);
    if (track.sample != wanted) {
        track.output->setOutputVolume(0);
        if (track.sample != none) track.source->stop();
        track.sample = none;
    }
    if (track.sample == none) {
        if (!mayStart || !buffers_[wanted]) return;
        track.sample = wanted;
        // Set outright, so a loop starts at its own pitch instead of gliding from where the last
        // one stopped.
        track.speed->setRate(float(rate));
        track.source->scheduleBuffer(buffers_[wanted], ScheduleOption::loops);
        track.source->play();
    }
    const double current = track.speed->rate();
    track.speed->setRate(float(current + (rate - current) * (1 - k)));
    track.output->setPan(pan);
    const double volume = track.output->outputVolume();
    track.output->setOutputVolume(float(volume + (target - volume) * (1 - k)));
    // The glide nears zero without arriving, so the loop is cut at the threshold; from 0.25 that
    // takes about 0.42 s. A tiny positive target keeps the loop playing.
    if (target == 0 && track.output->outputVolume() < stoppedVolume) {
        track.output->setOutputVolume(0);
        track.source->stop();
        track.sample = none;
    }
}

void ArenaSound::machine(const MachineVoice& voice, std::size_t slot, double dt)
{
    if (loops_.empty()) return; // an engine started by someone else before anything was loaded
    // A frame time that went backwards or bad leaves every loop where it was.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const MachineSound& sound = machineSound(voice.kind);
    const double throttle = voice.throttle, speed = voice.speed, turn = voice.turn, spin = voice.spin;

    // The largest of the three counts, not their sum. Full throttle at a standstill gives 0.23 *
    // 0.75 = 0.1725, below the 0.23 of full speed.
    const double driveTarget = 0.23 * std::min(std::max({0.75 * throttle, speed, turn}), 1.0);
    const double driveRate = sound.driveFactor * (0.49 + 0.72 * speed + 0.27 * turn + 0.1 * throttle);
    follow(loops_[3 * slot], drive, driveTarget, driveRate, driveTarget > stoppedVolume, voice.pan, dt);

    const Sample weapon = sound.loop == WeaponLoop::flywheel ? flywheel
                          : sound.loop == WeaponLoop::disk   ? disk
                                                             : gear;
    // A gear loop follows the stroke, on at 0.216 or off, with a fixed rate; spin and the weapon
    // factor play no part.
    if (weapon == gear) {
        const double target = voice.stroke ? 0.3 * 0.72 : 0;
        follow(loops_[3 * slot + 1], gear, target, 0.78, target > stoppedVolume, voice.pan, dt);
    } else {
        const double target = 0.3 * spin;
        follow(loops_[3 * slot + 1], weapon, target, sound.weaponFactor * (0.36 + 0.78 * spin),
               target > stoppedVolume, voice.pan, dt);
    }

    follow(loops_[3 * slot + 2], jet, voice.jet ? 0.25 : 0, 0.94, voice.jet, voice.pan, dt);

    // Sounds on the frame a stroke begins; a held stroke stays quiet until it has ended and begun
    // again.
    if (voice.stroke && !stroke_[slot]) play(linkage, 0.31f, voice.pan);
    stroke_[slot] = voice.stroke;
}

} // namespace clanktide
