#pragma once

#include "Platform/Audio/AudioEngine.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::audio {

// The engine on OpenAL Soft: one source per player (its pitch is the rate stage, its gain the player's
// volume times its mixer's, its position on a frontal arc the pan), the listener gain is the main
// mixer. OpenAL mixes on its own thread and clamps the output.
class OpenALEngine final : public AudioEngine {
public:
    // No name opens the default output device.
    explicit OpenALEngine(std::optional<std::string> deviceName = std::nullopt);
    ~OpenALEngine() override;
    OpenALEngine(const OpenALEngine&) = delete;
    OpenALEngine& operator=(const OpenALEngine&) = delete;

    AudioPlayer& attachPlayer() override;
    AudioRateStage& attachRateStage() override;
    AudioMixer& attachMixer() override;
    AudioMixer& mainMixer() override;
    void connect(AudioPlayer& player, AudioRateStage& rate, AudioMixer& mixer,
                 const AudioFormat& format) override;
    void connect(AudioPlayer& player, const AudioFormat& format) override;

    bool isRunning() const override;
    void prepare() override {}
    void start() override;
    void pause() override;
    void stop() override;

private:
    class Player;
    class RateStage;
    class Mixer;
    struct Device;
    struct UploadedBuffer {
        std::shared_ptr<const PcmBuffer> buffer;
        unsigned name = 0;
    };

    bool live() const;
    void makeCurrent() const;
    void refresh(Player& player) const;
    void refreshMixer(const Mixer& mixer) const;
    unsigned upload(const std::shared_ptr<const PcmBuffer>& buffer);
    void restore(Player& player);
    void tearDown();

    std::optional<std::string> deviceName_;
    std::vector<std::unique_ptr<Player>> players_;
    std::vector<std::unique_ptr<RateStage>> rates_;
    std::vector<std::unique_ptr<Mixer>> mixers_;
    std::unique_ptr<Mixer> main_;
    std::unique_ptr<Device> device_;
    // Keyed by the buffer's address; the entry keeps the buffer alive so the address is not reused.
    std::unordered_map<const PcmBuffer*, UploadedBuffer> uploaded_;
    bool running_ = false;
};

} // namespace platform::audio
