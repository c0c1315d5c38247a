/*
 * Turns render error codes into fixed phrases and builds exception messages from them, such as
 * "bad render target size: 0 x 5 pixels", with no colon when the detail is empty.
 */
#include "Platform/Render/RenderError.hpp"

namespace platform::render {

std::string_view toString(RenderErrorCode code)
{
    switch (code) {
    case RenderErrorCode::noContext:
        return "no OpenGL context";
    case RenderErrorCode::lostContext:
        return "OpenGL context lost";
    case RenderErrorCode::badTargetSize:
        return "bad render target size";
    case RenderErrorCode::targetIncomplete:
        return "render target incomplete";
    case RenderErrorCode::readBackFailed:
        return "read-back failed";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new code is not handled above.
    return "render error";
}

RenderError::RenderError(RenderErrorCode code, const std::string& detail)
    : std::runtime_error(std::string(toString(code)) + (detail.empty() ? "" : ": " + detail)), code_(code)
{
}

} // namespace platform::render
