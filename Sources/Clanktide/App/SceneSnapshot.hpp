#pragma once

#include "Platform/Graphics/Bitmap.hpp"

#include <functional>
#include <optional>
#include <string>

namespace clanktide {

// The "--snapshot" run: the arena as its view renders it, written as a PNG to the path, tried again
// every 0.1 s until one write succeeds or 26 attempts have failed.
class SceneSnapshot {
public:
    static constexpr int maximumAttempts = 26;
    static constexpr double retrySeconds = 0.1;

    enum class Outcome { written, retry, timedOut };

    struct Output {
        std::function<void(const std::string&)> writeOutput;
        std::function<void(const std::string&)> writeError;
        // Writes the image to the path; throws with a description when it cannot.
        std::function<void(const platform::graphics::Bitmap&, const std::string&)> write;
    };

    explicit SceneSnapshot(std::string path, Output output);

    // One attempt with the rendered image, none when the render failed (that is retried silently).
    // Prints "CLANKTIDE_SNAPSHOT <path>" after a write, "CLANKTIDE_FAIL snapshot <why>" for each
    // failed write and "CLANKTIDE_FAIL snapshot timed out" after the last attempt.
    Outcome attempt(std::optional<platform::graphics::Bitmap> image);
    int attempts() const { return attempts_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Output output_;
    int attempts_ = 0;
};

} // namespace clanktide
