/*
 * Plays a graph of players, rate stages and mixers through OpenAL, with one source per player. The
 * nodes keep their settings and queued buffers themselves, so the graph works without a device:
 * start() opens one and restore() puts that state onto new sources, while tearDown() releases the
 * device and keeps the nodes. Volume, pan and rate meet in refresh(), which turns them into a
 * source's gain, position and pitch. OpenAL acts on the current context, so code that touches a
 * source checks live() and calls makeCurrent() first.
 */
#include "Platform/Audio/OpenALEngine.hpp"

#include "Platform/Audio/AudioError.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace platform::audio {

// What belongs to one opened device, dropped as a whole by tearDown(). The function pointers stay
// null when the device has no pause extension.
struct OpenALEngine::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    bool canReportDisconnect = false;
    bool paused = false;
};

// Game code sets every loop's parameters each frame; setters skip unchanged values so those frames
// cost no calls into OpenAL.
class OpenALEngine::Player final : public AudioPlayer {
public:
    explicit Player(OpenALEngine& engine) : engine_(engine) {}

    void scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, ScheduleOption option) override;
    void play() override;
    void stop() override;
    bool isPlaying() const override { return playing; }
    float volume() const override { return volume_; }
    void setVolume(float volume) override
    {
        if (volume == volume_) return;
        volume_ = volume, engine_.refresh(*this);
    }
    float pan() const override { return pan_; }
    void setPan(float pan) override
    {
        if (pan == pan_) return;
        pan_ = pan, engine_.refresh(*this);
    }

    // Needs the context to be current. The stop comes first because OpenAL refuses to change the
    // buffer of a playing source; setting buffer 0 then detaches its whole queue.
    void resetSource() const
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alSourcei(source, AL_LOOPING, AL_FALSE);
    }
    // Adds to the source only. Callers store the buffer in queue themselves, which lets restore()
    // pass in entries that are already there.
    void enqueue(const std::shared_ptr<const PcmBuffer>& buffer)
    {
        ALuint name = engine_.upload(buffer);
        alSourceQueueBuffers(source, 1, &name);
    }
    // Forgets buffers the source has finished, so a player fed one buffer after another stays small.
    void dropPlayed()
    {
        ALint played = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &played);
        // The source and queue hold the same buffers in the same order, so each name taken off the
        // source matches the front entry.
        for (; played > 0 && !queue.empty(); --played) {
            ALuint name = 0;
            alSourceUnqueueBuffers(source, 1, &name);
            queue.erase(queue.begin());
        }
    }
    ALint sourceState() const
    {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Kept here as well as on the source, so that what was scheduled without a device can be
    // queued once there is one.
    std::vector<std::shared_ptr<const PcmBuffer>> queue;
    bool looping = false;
    // What the caller asked for, not what the source is doing: it stays true when the queue runs
    // dry or no device is open.
    bool playing = false;
    // A null rate means normal speed, and a null mixer adds no gain or pan. The main mixer is
    // stored as null too, since the listener applies its volume.
    RateStage* rate = nullptr;
    Mixer* mixer = nullptr;
    std::optional<AudioFormat> format;
    ALuint source = 0;

private:
    OpenALEngine& engine_;
    float volume_ = 1;
    float pan_ = 0;
};

class OpenALEngine::RateStage final : public AudioRateStage {
public:
    explicit RateStage(OpenALEngine& engine) : engine_(engine) {}
    float rate() const override { return rate_; }
    void setRate(float rate) override
    {
        // A rate of 8 becomes 4. NaN would pass through clamp, so non-finite rates become 1
        // instead.
        const float clamped = std::isfinite(rate) ? std::clamp(rate, minimumRate, maximumRate) : 1.0f;
        if (clamped == rate_) return;
        rate_ = clamped;
        if (player) engine_.refresh(*player);
    }

    Player* player = nullptr;

private:
    OpenALEngine& engine_;
    float rate_ = 1;
};

class OpenALEngine::Mixer final : public AudioMixer {
public:
    Mixer(OpenALEngine& engine, bool isMain) : engine_(engine), isMain_(isMain) {}
    float outputVolume() const override { return volume_; }
    void setOutputVolume(float volume) override
    {
        if (volume == volume_) return;
        volume_ = volume, engine_.refreshMixer(*this);
    }
    float pan() const override { return pan_; }
    void setPan(float pan) override
    {
        if (pan == pan_) return;
        pan_ = pan, engine_.refreshMixer(*this);
    }
    bool isMain() const { return isMain_; }

    // Filled by connect(), so that a change to this mixer reaches the sources behind it. It stays
    // empty for the main mixer.
    std::vector<Player*> players;

private:
    OpenALEngine& engine_;
    bool isMain_;
    float volume_ = 1;
    float pan_ = 0;
};

void OpenALEngine::Player::scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, ScheduleOption option)
{
    // A buffer in another format than the connection's is a caller's mistake; it is not played.
    if (!buffer || buffer->frameLength() == 0 || (format && buffer->format != *format)) return;
    const bool live = engine_.live();
    if (live) engine_.makeCurrent();
    switch (option) {
    case ScheduleOption::interrupts:
    case ScheduleOption::loops:
        looping = option == ScheduleOption::loops;
        // Stored before the check for a device, so a later start() finds it.
        queue.assign(1, std::move(buffer));
        if (!live) return;
        resetSource();
        enqueue(queue.front());
        // Set after resetSource(), which turns looping off.
        alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        if (playing) alSourcePlay(source);
        return;
    case ScheduleOption::once:
        // Behind a loop it would never be reached.
        if (looping) return;
        // alSourcePlay on a stopped source begins again at the head of its queue, so the finished
        // buffers have to go first or they would be heard again.
        if (live && playing && sourceState() == AL_STOPPED) {
            // The player ran dry but is still playing: the new buffer starts now.
            resetSource();
            queue.clear();
            queue.push_back(std::move(buffer));
            enqueue(queue.back());
            alSourcePlay(source);
            return;
        }
        if (live) dropPlayed();
        queue.push_back(std::move(buffer));
        if (!live) return;
        enqueue(queue.back());
        // Covers a player whose play() came while nothing was queued: its new source is in the
        // initial state, not stopped, and starts with this buffer.
        if (playing && sourceState() != AL_PLAYING) alSourcePlay(source);
        return;
    }
}

void OpenALEngine::Player::play()
{
    // alSourcePlay would restart a source that is already playing from its beginning, so repeated
    // calls end here.
    if (playing) return;
    playing = true;
    if (!engine_.live() || queue.empty()) return;
    engine_.makeCurrent();
    alSourcePlay(source);
}

void OpenALEngine::Player::stop()
{
    // The state is cleared even without a device, so that restore() does not bring the sound back.
    playing = false;
    looping = false;
    queue.clear();
    if (!engine_.live()) return;
    engine_.makeCurrent();
    resetSource();
}

OpenALEngine::OpenALEngine(std::optional<std::string> deviceName)
    : deviceName_(std::move(deviceName)), main_(std::make_unique<Mixer>(*this, true))
{
}

// Runs while the players still exist, because tearDown() walks them to delete their sources.
OpenALEngine::~OpenALEngine() { tearDown(); }

AudioPlayer& OpenALEngine::attachPlayer()
{
    players_.push_back(std::make_unique<Player>(*this));
    Player& player = *players_.back();
    // Without a device the player gets its source later, from start().
    if (live()) restore(player);
    return player;
}

AudioRateStage& OpenALEngine::attachRateStage()
{
    rates_.push_back(std::make_unique<RateStage>(*this));
    return *rates_.back();
}

AudioMixer& OpenALEngine::attachMixer()
{
    mixers_.push_back(std::make_unique<Mixer>(*this, false));
    return *mixers_.back();
}

AudioMixer& OpenALEngine::mainMixer() { return *main_; }

void OpenALEngine::connect(AudioPlayer& player, AudioRateStage& rate, AudioMixer& mixer,
                           const AudioFormat& format)
{
    // The nodes have to come from an engine of this class, as these casts check nothing.
    auto& p = static_cast<Player&>(player);
    auto& r = static_cast<RateStage&>(rate);
    auto& m = static_cast<Mixer&>(mixer);
    p.rate = &r;
    p.mixer = m.isMain() ? nullptr : &m;
    p.format = format;
    r.player = &p;
    if (!m.isMain()) m.players.push_back(&p);
    refresh(p);
}

void OpenALEngine::connect(AudioPlayer& player, const AudioFormat& format)
{
    auto& p = static_cast<Player&>(player);
    p.format = format;
    refresh(p);
}

// True for a paused device as well; isRunning() is the stricter test.
bool OpenALEngine::live() const { return device_ && device_->context; }

void OpenALEngine::makeCurrent() const
{
    // The current context is shared by the whole process, so another engine may have replaced this
    // one's.
    if (alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
}

bool OpenALEngine::isRunning() const
{
    if (!running_ || !live()) return false;
    // The connection can only be queried with the extension; without it the device counts as
    // connected.
    if (device_->canReportDisconnect) {
        ALCint connected = 1;
        alcGetIntegerv(device_->device, ALC_CONNECTED, 1, &connected);
        if (!connected) return false;
    }
    return true;
}

void OpenALEngine::refresh(Player& player) const
{
    if (!live()) return;
    makeCurrent();
    const float mixerVolume = player.mixer ? player.mixer->outputVolume() : 1.0f;
    const float mixerPan = player.mixer ? player.mixer->pan() : 0.0f;
    // A volume of 0.5 behind a mixer at 0.8 gives a gain of 0.4. Pans of 0.7 and 0.6 add up to 1.3
    // and are clamped to 1, which places the source at about (0.87, 0, −0.5).
    const float gain = std::max(0.0f, player.volume() * mixerVolume);
    const float pan = std::clamp(player.pan() + mixerPan, -1.0f, 1.0f);
    // Full pan sits at 60 degrees, past the stereo speakers, so the far channel is silent there.
    const float angle = (std::isfinite(pan) ? pan : 0.0f) * float(std::numbers::pi / 3);
    alSourcef(player.source, AL_GAIN, std::isfinite(gain) ? gain : 0.0f);
    alSourcef(player.source, AL_PITCH, player.rate ? player.rate->rate() : 1.0f);
    // The point lies on a unit circle around the listener with −z straight ahead. Distance
    // attenuation is off, so the position sets direction and not loudness.
    alSource3f(player.source, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
}

void OpenALEngine::refreshMixer(const Mixer& mixer) const
{
    if (!live()) return;
    makeCurrent();
    if (mixer.isMain()) {
        const float gain = mixer.outputVolume();
        // Listener gain scales every source of the context, so the players need no refresh.
        alListenerf(AL_GAIN, std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f);
        return;
    }
    for (Player* player : mixer.players)
        refresh(*player);
}

unsigned OpenALEngine::upload(const std::shared_ptr<const PcmBuffer>& buffer)
{
    // Each entry holds its buffer, so the address used as the key cannot pass to another buffer
    // while the entry exists. A buffer shared by several players is converted once per device.
    if (auto found = uploaded_.find(buffer.get()); found != uploaded_.end()) return found->second.name;
    const bool stereo = buffer->channels.size() >= 2;
    const std::size_t frames = buffer->frameLength();
    const std::size_t width = stereo ? 2 : 1;
    std::vector<std::int16_t> samples(frames * width);
    for (std::size_t c = 0; c < width; ++c)
        for (std::size_t f = 0; f < frames; ++f) {
            // Clamping first keeps loud samples from overflowing 16 bits: 1.5 becomes 1 and is
            // stored as 32767. Channels are interleaved, so in stereo the second channel of frame
            // 3 lands at index 3 * 2 + 1 = 7.
            const float x = std::clamp(buffer->channels[c][f], -1.0f, 1.0f);
            samples[f * width + c] = std::int16_t(std::lrint(x * 32767.0f));
        }
    ALuint name = 0;
    alGenBuffers(1, &name);
    alBufferData(name, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 ALsizei(samples.size() * sizeof(std::int16_t)),
                 ALsizei(std::lround(buffer->format.sampleRate)));
    uploaded_.emplace(buffer.get(), UploadedBuffer{buffer, name});
    return name;
}

// Gives a player its source on a fresh context, with what it had scheduled.
void OpenALEngine::restore(Player& player)
{
    alGenSources(1, &player.source);
    // Positions count from the listener, which is what refresh() assumes when it turns pan into a
    // point.
    alSourcei(player.source, AL_SOURCE_RELATIVE, AL_TRUE);
    refresh(player);
    for (const auto& buffer : player.queue)
        player.enqueue(buffer);
    alSourcei(player.source, AL_LOOPING, player.looping ? AL_TRUE : AL_FALSE);
    if (player.playing && !player.queue.empty()) alSourcePlay(player.source);
}

void OpenALEngine::start()
{
    if (isRunning()) return;
    // Resuming keeps the sources, so sounds go on from where they were paused. If the device was
    // lost meanwhile, isRunning() fails and a new one is opened below.
    if (live() && device_->paused && device_->resumeDevice) {
        device_->resumeDevice(device_->device);
        device_->paused = false;
        running_ = true;
        if (isRunning()) return;
    }
    tearDown();

    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(deviceName_ ? deviceName_->c_str() : nullptr);
    if (!device->device)
        throw AudioError(AudioErrorCode::deviceUnavailable,
                         deviceName_ ? "The audio output device \"" + *deviceName_ + "\" is not available."
                                     : std::string("No audio output device is available."));
    device->context = alcCreateContext(device->device, nullptr);
    // Cleaned up by hand on failure: device_ is not set yet, so tearDown() would not find these
    // handles.
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        if (device->context) alcDestroyContext(device->context);
        alcCloseDevice(device->device);
        throw AudioError(AudioErrorCode::deviceFailed, "The audio output device would not start.");
    }
    if (alcIsExtensionPresent(device->device, "ALC_SOFT_pause_device")) {
        device->pauseDevice =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device->device, "alcDevicePauseSOFT"));
        device->resumeDevice =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device->device, "alcDeviceResumeSOFT"));
    }
    device->canReportDisconnect = alcIsExtensionPresent(device->device, "ALC_EXT_disconnect");
    // Has to come before the set-up below, because refreshMixer() and refresh() do nothing until
    // live() is true.
    device_ = std::move(device);

    // Drops any earlier error, so the check after the loop speaks for this set-up alone.
    alGetError();
    alDistanceModel(AL_NONE);
    refreshMixer(*main_);
    for (auto& player : players_)
        restore(*player);
    if (alGetError() != AL_NO_ERROR) {
        // Leaves no half-prepared device behind; the nodes remain, and start() can be called
        // again.
        tearDown();
        throw AudioError(AudioErrorCode::deviceFailed, "The audio output device would not play.");
    }
    running_ = true;
}

void OpenALEngine::pause()
{
    if (!running_) return;
    running_ = false;
    if (live() && device_->pauseDevice) {
        device_->pauseDevice(device_->device);
        device_->paused = true;
    } else {
        // Without the extension the device is given up, so after the next start() loops begin from
        // their first frame.
        tearDown();
    }
}

void OpenALEngine::stop() { tearDown(); }

void OpenALEngine::tearDown()
{
    running_ = false;
    if (!device_) return;
    if (device_->context) {
        makeCurrent();
        // Sources go before buffers, because OpenAL will not delete a buffer that is still
        // attached to a source.
        for (auto& player : players_) {
            if (player->source) alDeleteSources(1, &player->source);
            player->source = 0;
            // Loops resume on the next device; a one-shot under way is not replayed.
            if (player->playing && !player->looping) player->queue.clear();
        }
        for (auto& [key, entry] : uploaded_)
            alDeleteBuffers(1, &entry.name);
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(device_->context);
    }
    // The names mean nothing on another device, so restore() has to upload again. This also
    // releases the sample data the cache was holding.
    uploaded_.clear();
    alcCloseDevice(device_->device);
    device_.reset();
}

} // namespace platform::audio
