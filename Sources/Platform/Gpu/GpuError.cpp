/*
 * Gives each error code a fixed phrase and builds the exception text from it, with ": " and the
 * detail added unless the detail is empty.
 */
#include "Platform/Gpu/GpuError.hpp"

namespace platform::gpu {

std::string_view toString(GpuErrorCode code)
{
    switch (code) {
    case GpuErrorCode::noContext:
        return "no OpenGL context";
    case GpuErrorCode::lostContext:
        return "OpenGL context lost";
    case GpuErrorCode::badTargetSize:
        return "bad render target size";
    case GpuErrorCode::targetIncomplete:
        return "render target incomplete";
    case GpuErrorCode::readBackFailed:
        return "read-back failed";
    }
    // Reached only by a value outside the enumerators; each named code returns above.
    return "gpu error";
}

GpuError::GpuError(GpuErrorCode code, const std::string& detail)
    : std::runtime_error(std::string(toString(code)) + (detail.empty() ? "" : ": " + detail)), code_(code)
{
}

} // namespace platform::gpu
