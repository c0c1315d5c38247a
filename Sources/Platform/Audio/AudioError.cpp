/*
 * Builds the errors for missing and corrupt audio files, pairing each code with a sentence that
 * quotes the path and, for corrupt files, the detail.
 */
#include "Platform/Audio/AudioError.hpp"

namespace platform::audio {

AudioError AudioError::noSuchFile(const std::filesystem::path& path)
{
    return {AudioErrorCode::noSuchFile, "The file \"" + path.string() + "\" does not exist."};
}

AudioError AudioError::corruptFile(const std::filesystem::path& path, const std::string& detail)
{
    return {AudioErrorCode::corruptFile,
            "The file \"" + path.string() + "\" could not be read because it is corrupt (" + detail + ")."};
}

} // namespace platform::audio
