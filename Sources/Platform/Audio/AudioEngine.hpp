#pragma once

#include "Platform/Audio/PcmBuffer.hpp"

#include <memory>

namespace platform::audio {

enum class ScheduleOption {
    once,       // plays after whatever is already queued
    loops,      // takes the player over and repeats the whole buffer seamlessly until stopped
    interrupts, // cuts off what the player is playing; a playing player starts it at once
};

// A voice. A player stays "playing" after its buffers have run out, so a buffer scheduled on it
// later starts at once; only stop() makes it idle.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, ScheduleOption option) = 0;
    virtual void play() = 0;
    virtual void stop() = 0; // also drops what is queued
    virtual bool isPlaying() const = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual float pan() const = 0; // -1 left ... 1 right
    virtual void setPan(float pan) = 0;
};

// Varispeed: pitch and speed change together (rate 2 is an octave up and twice as fast).
class AudioRateStage {
public:
    static constexpr float minimumRate = 0.25f;
    static constexpr float maximumRate = 4.0f;

    virtual ~AudioRateStage() = default;
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0; // clamped to minimumRate...maximumRate
};

class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    virtual float outputVolume() const = 0;
    virtual void setOutputVolume(float volume) = 0;
    virtual float pan() const = 0;
    virtual void setPan(float pan) = 0;
};

// An audio graph of players, each either straight into the main mixer or through its own rate stage
// and mixer. Nodes belong to the engine and live as long as it does. The graph can be built and set
// up without a device; only start() needs one, and the output is clamped after the main mixer.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual AudioPlayer& attachPlayer() = 0;
    virtual AudioRateStage& attachRateStage() = 0;
    virtual AudioMixer& attachMixer() = 0;
    virtual AudioMixer& mainMixer() = 0;

    // Buffers scheduled on a connected player are expected in the connection's format.
    virtual void connect(AudioPlayer& player, AudioRateStage& rate, AudioMixer& mixer,
                         const AudioFormat& format) = 0;
    virtual void connect(AudioPlayer& player, const AudioFormat& format) = 0;

    // False before start, after pause or stop, and once the output device has failed or gone away.
    virtual bool isRunning() const = 0;
    virtual void prepare() = 0;
    virtual void start() = 0; // throws AudioError when no device will play
    virtual void pause() = 0;
    virtual void stop() = 0;
};

} // namespace platform::audio
