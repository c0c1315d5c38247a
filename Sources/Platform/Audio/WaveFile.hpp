#pragma once

#include "Platform/Audio/PcmBuffer.hpp"

#include <filesystem>

namespace platform::audio {

// Decodes a whole WAV file (any PCM or float encoding) into float samples; needs no audio device.
// Throws AudioError: noSuchFile when it is not there, corruptFile when it is empty, truncated or not
// a WAV file, readFailed when it cannot be read.
PcmBuffer readWaveFile(const std::filesystem::path& path);

} // namespace platform::audio
