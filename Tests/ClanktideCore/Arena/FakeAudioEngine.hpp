/*
 * Stands in for the audio engine in tests by recording calls and settings in public members that a
 * test can read. Attached players, rate stages and mixers are owned by the engine and handed out
 * by reference; each player keeps a reference back, so that its scheduled buffers land in one list
 * shared by the players. The engine must therefore outlive its players and stay at the same
 * address. Playing and engine running are separate flags, and neither changes the other.
 */
#pragma once

#include "Platform/Audio/AudioEngine.hpp"
#include "Platform/Audio/AudioError.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

// An engine that plays nothing and keeps what it was told, for tests of the sound's logic.
class FakeAudioEngine final : public platform::audio::AudioEngine {
public:
    // Declared ahead because Scheduled points to it before its definition.
    struct Player;
    // Every buffer scheduled on any player, in order, with the player's volume and pan at the time.
    struct Scheduled {
        // Not owned. It stays valid while the engine lives, since players are held by unique_ptr
        // and do not move when the vector grows.
        const Player* player;
        std::shared_ptr<const platform::audio::PcmBuffer> buffer;
        platform::audio::ScheduleOption option;
        float volume;
        float pan;
    };

    struct Player final : platform::audio::AudioPlayer {
        explicit Player(FakeAudioEngine& e) : engine(e) {}
        void scheduleBuffer(std::shared_ptr<const platform::audio::PcmBuffer> buffer,
                            platform::audio::ScheduleOption option) override
        {
            // Volume and pan are copied here, so later setter calls leave the record as it was.
            engine.scheduled.push_back({this, std::move(buffer), option, volume_, pan_});
        }
        // Counts each call, also when the player is already playing.
        void play() override { playing = true, ++plays; }
        void stop() override { playing = false, ++stops; }
        bool isPlaying() const override { return playing; }
        float volume() const override { return volume_; }
        void setVolume(float v) override { volume_ = v; }
        float pan() const override { return pan_; }
        void setPan(float p) override { pan_ = p; }

        FakeAudioEngine& engine;
        bool playing = false;
        int plays = 0;
        int stops = 0;
        float volume_ = 1;
        float pan_ = 0;
    };
    struct RateStage final : platform::audio::AudioRateStage {
        float rate() const override { return rate_; }
        // Holds the rate inside the limits inherited from the interface, so a test reads back the
        // clamped value and not the one it passed.
        void setRate(float r) override { rate_ = std::clamp(r, minimumRate, maximumRate); }
        float rate_ = 1;
    };
    struct Mixer final : platform::audio::AudioMixer {
        float outputVolume() const override { return volume_; }
        void setOutputVolume(float v) override { volume_ = v; }
        float pan() const override { return pan_; }
        void setPan(float p) override { pan_ = p; }
        float volume_ = 1;
        float pan_ = 0;
    };

    platform::audio::AudioPlayer& attachPlayer() override { return *players.emplace_back(new Player(*this)); }
    platform::audio::AudioRateStage& attachRateStage() override { return *rates.emplace_back(new RateStage); }
    platform::audio::AudioMixer& attachMixer() override { return *mixers.emplace_back(new Mixer); }
    platform::audio::AudioMixer& mainMixer() override { return main; }
    // Keeps only the format. Both overloads add to the same list in call order, and which nodes
    // were joined is not recorded.
    void connect(platform::audio::AudioPlayer&, platform::audio::AudioRateStage&,
                 platform::audio::AudioMixer&, const platform::audio::AudioFormat& format) override
    {
        formats.push_back(format);
    }
    void connect(platform::audio::AudioPlayer&, const platform::audio::AudioFormat& format) override
    {
        formats.push_back(format);
    }

    bool isRunning() const override { return running; }
    void prepare() override {}
    void start() override
    {
        // Counted before the device check, so failed attempts show up in starts too.
        ++starts;
        if (!deviceWorks)
            throw platform::audio::AudioError(platform::audio::AudioErrorCode::deviceUnavailable,
                                              "No audio output device is available.");
        // Reached only when the device works; after a throw the flag keeps its former value.
        running = true;
    }
    void pause() override { running = false, ++pauses; }
    void stop() override { running = false; }

    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<RateStage>> rates;
    std::vector<std::unique_ptr<Mixer>> mixers;
    std::vector<platform::audio::AudioFormat> formats;
    std::vector<Scheduled> scheduled;
    // Held by value and apart from mixers, so that list contains just what attachMixer() made.
    Mixer main;
    bool running = false;
    // A test sets this to false to make start() throw.
    bool deviceWorks = true;
    int starts = 0;
    int pauses = 0;
};

} // namespace audiotest
