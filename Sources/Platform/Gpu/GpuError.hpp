#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::gpu {

// Why the GPU could not do what was asked. Nothing here crashes on these; it throws and the
// caller decides what to show.
enum class GpuErrorCode {
    noContext,        // no OpenGL 3.3 context could be made (no display, no driver)
    lostContext,      // the context was lost or cannot be made current any more
    badTargetSize,    // a target of zero, negative, non-finite or too large a size
    targetIncomplete, // the driver refused the framebuffer
    readBackFailed,   // the pixels could not be read back
};

std::string_view toString(GpuErrorCode code);

class GpuError : public std::runtime_error {
public:
    GpuError(GpuErrorCode code, const std::string& detail);

    static constexpr std::string_view domain = "gpu";
    GpuErrorCode code() const { return code_; }

private:
    GpuErrorCode code_;
};

} // namespace platform::gpu
