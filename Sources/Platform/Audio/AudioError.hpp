#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform::audio {

enum class AudioErrorCode {
    noSuchFile,        // a sample file or folder is not there
    corruptFile,       // empty, truncated, not a WAV file, or a format that cannot be converted
    readFailed,        // the file is there but could not be read
    deviceUnavailable, // no output device could be opened
    deviceFailed,      // the device opened but would not play
};

// A failure of the audio layer; what() is a sentence fit for a log line.
class AudioError : public std::runtime_error {
public:
    AudioError(AudioErrorCode code, const std::string& description)
        : std::runtime_error(description), code_(code)
    {
    }

    static constexpr const char* domain = "platform.audio";
    AudioErrorCode code() const { return code_; }

    static AudioError noSuchFile(const std::filesystem::path& path);
    static AudioError corruptFile(const std::filesystem::path& path, const std::string& detail);

private:
    AudioErrorCode code_;
};

} // namespace platform::audio
