#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::render {

// Why rendering could not happen. The renderer never crashes on these; it throws and the caller
// decides what to show.
enum class RenderErrorCode {
    noContext,        // no OpenGL 3.3 context could be made (no display, no driver)
    lostContext,      // the context was lost or cannot be made current any more
    badTargetSize,    // a target of zero, negative, non-finite or too large a size
    targetIncomplete, // the driver refused the framebuffer
    readBackFailed,   // the pixels could not be read back
};

std::string_view toString(RenderErrorCode code);

class RenderError : public std::runtime_error {
public:
    RenderError(RenderErrorCode code, const std::string& detail);

    static constexpr std::string_view domain = "render";
    RenderErrorCode code() const { return code_; }

private:
    RenderErrorCode code_;
};

} // namespace platform::render
