#pragma once

#include "ClanktideCore/Arena/SoundSampleNames.hpp"
#include "ClanktideCore/Model/Damage/AcceptedDamageEvent.hpp"
#include "ClanktideCore/Model/Match/HUDMatchPhase.hpp"
#include "ClanktideCore/Model/Match/MachineVoice.hpp"
#include "Platform/Audio/AudioEngine.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace clanktide {

// The match heard: per machine a drive, a weapon and a flame-jet loop whose rate and level follow
// its voice, and pooled one-shots for the countdown, the signals, weapon strokes and impacts, all
// from seventeen samples through one audio engine. Main thread only.
class ArenaSound {
public:
    // The seventeen samples ("Audio/<name>.wav"), in loading order.
    static constexpr const auto& sampleNames = soundSampleNames;

    ArenaSound();
    ArenaSound(std::shared_ptr<platform::audio::AudioEngine> engine,
               std::optional<std::filesystem::path> sampleDirectory);
    // One sound drives one engine's nodes.
    ArenaSound(const ArenaSound&) = delete;
    ArenaSound& operator=(const ArenaSound&) = delete;
    ArenaSound(ArenaSound&&) = default;
    ArenaSound& operator=(ArenaSound&&) = default;

    // Loads every sample and builds the graph; does nothing once built. Throws AudioError naming
    // the file when a sample is missing or unreadable, and builds nothing then.
    void load();
    // Starts the engine when it is not running and a retry is due; never throws.
    void prepare();
    // Stops every sound, pauses the engine and forgets the match.
    void silence();
    void update(HUDMatchPhase phase, int seconds, const MachineVoice& player, const MachineVoice& opponent,
                double dt);
    void impact(const AcceptedDamageEvent& event, float pan, double time, bool playerHit, bool rubber);

    // Seams for the shell and for tests.
    // The resource folders whose "Audio" folders are searched, in order, the game library's last;
    // the platform's resource lookup unless set.
    void setResourceFolders(std::vector<std::filesystem::path> folders) { folders_ = std::move(folders); }
    void setUptime(std::function<double()> uptime) { uptime_ = std::move(uptime); }
    void setLog(std::function<void(std::string_view)> log) { log_ = std::move(log); }

    static constexpr std::size_t oneShotPlayers = 8;

private:
    enum Sample : std::uint8_t {
        drive,
        gear,
        disk,
        flywheel,
        jet,
        signal,
        linkage,
        bite0 = 7,
        hammer0 = 10,
        scrape0 = 13,
        thud0 = 15,
        none = 255
    };
    static constexpr std::size_t families = 4; // bite, hammer, scrape, thud

    struct MotorTrack {
        platform::audio::AudioPlayer* source;
        platform::audio::AudioRateStage* speed;
        platform::audio::AudioMixer* output;
        Sample sample = none;
    };

    std::filesystem::path sampleFolder() const;
    void play(Sample sample, float level, float pan);
    void machine(const MachineVoice& voice, std::size_t slot, double dt);
    void follow(MotorTrack& track, Sample wanted, double target, double rate, bool mayStart, float pan,
                double dt);
    void stopLoops();

    std::shared_ptr<platform::audio::AudioEngine> engine_;
    std::optional<std::filesystem::path> sampleDirectory_;
    std::vector<MotorTrack> loops_;
    std::vector<platform::audio::AudioPlayer*> shots_;
    std::array<std::shared_ptr<const platform::audio::PcmBuffer>, sampleNames.size()> buffers_{};
    std::size_t cursor_ = 0;
    std::array<bool, 2> stroke_{false, false};
    std::optional<HUDMatchPhase> previousPhase_;
    int countdown_ = 0;
    // Simulation time of the last impact sound, per side (player first) and family.
    std::array<std::array<std::optional<double>, families>, 2> lastContact_{};
    std::array<int, families> variation_{};
    double retryAfter_ = 0;

    std::optional<std::vector<std::filesystem::path>> folders_;
    std::function<double()> uptime_;
    std::function<void(std::string_view)> log_;
};

} // namespace clanktide
