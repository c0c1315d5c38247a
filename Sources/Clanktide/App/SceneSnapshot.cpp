/*
 * Makes one snapshot attempt per call and tells the caller whether to stop or call again; the
 * waiting between calls is the caller's. An empty image and a failed write both count towards the
 * limit.
 */
#include "Clanktide/App/SceneSnapshot.hpp"

#include "Platform/Graphics/ImageFile.hpp"

#include <exception>

namespace clanktide {

SceneSnapshot::SceneSnapshot(std::string path, Output output)
    : path_(std::move(path)), output_(std::move(output))
{
    // Calling an empty std::function throws, so each unset one gets a default and attempt() can
    // call them unchecked.
    if (!output_.write)
        output_.write = [](const auto& image, const auto& path) {
            platform::graphics::writePng(image, path);
        };
    if (!output_.writeOutput) output_.writeOutput = [](const std::string&) {};
    if (!output_.writeError) output_.writeError = [](const std::string&) {};
}

SceneSnapshot::Outcome SceneSnapshot::attempt(std::optional<platform::graphics::Bitmap> image)
{
    ++attempts_;
    if (image && !image->isEmpty()) {
        try {
            output_.write(*image, path_);
            output_.writeOutput("CLANKTIDE_SNAPSHOT " + path_);
            return Outcome::written;
        } catch (const std::exception& error) {
            // Falls through to the limit check: a failed 26th write prints this line and then the
            // timeout.
            output_.writeError(std::string("CLANKTIDE_FAIL snapshot ") + error.what());
        }
    }
    if (attempts_ >= maximumAttempts) {
        output_.writeError("CLANKTIDE_FAIL snapshot timed out");
        return Outcome::timedOut;
    }
    return Outcome::retry;
}

} // namespace clanktide
