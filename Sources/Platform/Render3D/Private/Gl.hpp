#pragma once

// The 3-D pass's view of OpenGL: only this folder's .cpp files include it. The GPU layer makes the
// shared context current; the pass issues its draws on it.

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace platform::render::gl3d {

inline QOpenGLExtraFunctions& functions() { return *QOpenGLContext::currentContext()->extraFunctions(); }

} // namespace platform::render::gl3d
