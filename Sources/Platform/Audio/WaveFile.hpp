#pragma once

#include "Platform/Audio/PcmBuffer.hpp"

#include <filesystem>

namespace platform::audio {

// Decodes a whole WAV file (any PCM or float encoding) into float samples; needs no audio device.
// Throws AudioError: noSuchFile when it is not there, corruptFile when it is empty, truncated, not
// a WAV file or at a sample rate outside `minimumSampleRate`…`maximumSampleRate`, readFailed when it
// cannot be read.
PcmBuffer readWaveFile(const std::filesystem::path& path);

// The rates real recordings use; anything else is a damaged or hostile header.
inline constexpr int minimumSampleRate = 8000;
inline constexpr int maximumSampleRate = 192000;

} // namespace platform::audio
