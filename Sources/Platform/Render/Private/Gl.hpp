#pragma once

// Render's view of OpenGL: only this folder's .cpp files include it. The GPU layer makes the
// shared context current; the renderer's replay issues its draws on it.

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace platform::render::gl {

// The current context's functions; a GPU-layer call made it current.
inline QOpenGLExtraFunctions& functions() { return *QOpenGLContext::currentContext()->extraFunctions(); }

} // namespace platform::render::gl
